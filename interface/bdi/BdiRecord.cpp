// Billing records: their size and their conversion between wire and host order.
#include "Interface/BdiRecord.h"

#include "Qmf/QmfXdr.h"

#include <cstring>
#include <initializer_list>

uint32_t BdiRecord::SizeOf() const
{
    return BdiRecordSize(uint32_t(DstLen) + SrcLen + MsgLen + SubLen + EventLen, McrCnt);
}

uint32_t BdiRecord::WireSizeOf(const uint8_t* HeadP)
{
    auto Net16 = [HeadP](size_t Offset) {
        return uint32_t(HeadP[Offset] << 8 | HeadP[Offset + 1]);
    };
    uint16_t EventLen;
    std::memcpy(&EventLen, HeadP + offsetof(BdiRecord, EventLen), sizeof EventLen);
    const uint32_t Texts = Net16(offsetof(BdiRecord, DstLen)) + Net16(offsetof(BdiRecord, SrcLen)) +
                           Net16(offsetof(BdiRecord, MsgLen)) + Net16(offsetof(BdiRecord, SubLen)) +
                           EventLen;
    return BdiRecordSize(Texts, Net16(offsetof(BdiRecord, McrCnt)));
}

void BdiRecord::Decode()
{
    // The first half of the sequence number alone: the second travels as it is.
    uint32_t First;
    std::memcpy(&First, &SequenceNum, sizeof First);
    QmfByteSwap(&First);
    std::memcpy(&SequenceNum, &First, sizeof First);
    for (uint32_t* FieldP : {&Timestamp, &PAddr, &GAddr, &RegionID, &ServicePlanID, &Activity})
        QmfByteSwap(FieldP);
    for (uint16_t* FieldP :
         {&MsgBitCnt, &Flags, &Code, &DstLen, &SrcLen, &MsgLen, &SubLen, &McrCnt})
        QmfByteSwap(FieldP);
}
