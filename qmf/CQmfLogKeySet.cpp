// Filling a key set and emitting its values in a file's key order.
#include "Qmf/CQmfLogKeySet.h"

// Collects type and value pairs in call order, then lets Emit lay the values out in the order of a
// key string. Pairs B=7 and A=3 with the string "AB" give 3, 7 and zeros; the first pair of a
// repeated type wins.
bool CQmfLogKeySet::Add(char Type, uint32_t Value)
{
    if (Type == '\0' || Count >= QmfLogKeyCount) return false;
    KeyTypes[Count] = Type;
    KeyValues[Count] = Value;
    ++Count;
    return true;
}

void CQmfLogKeySet::Emit(uint32_t Key[QmfLogKeyCount], const char* KeyTypeP) const
{
    for (uint32_t i = 0; i < QmfLogKeyCount; ++i)
        Key[i] = 0;
    const uint32_t Pairs = Count < QmfLogKeyCount ? Count : QmfLogKeyCount;
    for (uint32_t i = 0; KeyTypeP && i < QmfLogKeyCount && KeyTypeP[i]; ++i) {
        for (uint32_t j = 0; j < Pairs; ++j) {
            if (KeyTypes[j] == KeyTypeP[i]) {
                Key[i] = KeyValues[j];
                break;
            }
        }
    }
}
