// Reading a record's layout table: lookup by name and the conversion between host and network
// order.
#include "Interface/DpiFields.h"

#include "Qmf/QmfXdr.h"

#include <cstring>

namespace {

template <typename T> void SwapEach(uint8_t* P, uint32_t Count)
{
    // Each element goes through a local copy, so P need not be aligned for T.
    for (uint32_t i = 0; i < Count; ++i, P += sizeof(T)) {
        T Value;
        std::memcpy(&Value, P, sizeof Value);
        QmfByteSwap(&Value);
        std::memcpy(P, &Value, sizeof Value);
    }
}

} // namespace

// The comparison is case-sensitive, and an unknown name gives null.
const DpiFieldInfo* DpiRecordInfo::Field(const char* FieldP) const
{
    for (const DpiFieldInfo& F : *this)
        if (std::strcmp(F.NameP, FieldP) == 0) return &F;
    return nullptr;
}

// No direction is passed, since the same swap serves both ways. Fields that are neither Net nor
// Nested stay as they are.
void DpiReorder(const DpiRecordInfo& Info, uint8_t* RecP)
{
    for (const DpiFieldInfo& F : Info) {
        uint8_t* P = RecP + F.Offset;
        if (F.Kind == DpiFieldKind::Net && F.ElemSize() == 4)
            SwapEach<uint32_t>(P, F.Count);
        else if (F.Kind == DpiFieldKind::Net)
            SwapEach<uint16_t>(P, F.Count);
        else if (F.Kind == DpiFieldKind::Nested)
            for (uint32_t i = 0; i < F.Count; ++i)
                DpiReorder(*F.NestedP, P + i * F.NestedP->Size);
    }
}
