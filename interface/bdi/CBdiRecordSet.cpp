// Record sets: the header and each record checked against the data received, then converted
// where they lie.
#include "Interface/CBdiRecordSet.h"

#include "Qmf/QmfXdr.h"

#include <cstring>

CBdiRecordSet::CBdiRecordSet(TQmfRef<CTriOda> DataP) : m_DataP(DataP) {}

bool CBdiRecordSet::Decode()
{
    if (m_Decoded) return true;
    uint8_t* BaseP = m_DataP->DataP();
    const uint32_t Used = m_DataP->Used();
    // Records are read in place: received data starts aligned.
    if (Used < BdiSetHeadSize || reinterpret_cast<uintptr_t>(BaseP) % 8 != 0) return false;
    uint32_t Head, Remaining;
    QmfFromXdr(BaseP, &Head);
    QmfFromXdr(BaseP + 4, &Remaining);
    const uint32_t Count = Head & BdiCountMask;
    if (Count > BdiMaxRecords) return false;

    // Records found are noted as they are checked; the count, set last, makes them visible.
    uint32_t Offset = BdiSetHeadSize;
    for (uint32_t i = 0; i < Count; ++i) {
        if (Used - Offset < BdiRecord::HeadSize) return false;
        auto* RecP = reinterpret_cast<BdiRecord*>(BaseP + Offset);
        const uint32_t Size = BdiRecord::WireSizeOf(BaseP + Offset);
        if (Used - Offset < Size) return false;
        RecP->Decode();
        m_RecordsP[i] = RecP;
        Offset += Size;
    }
    m_Overflow = (Head & BdiOverflowBit) != 0;
    m_Count = uint8_t(Count);
    m_Remaining = Remaining;
    m_Decoded = true;
    return true;
}
