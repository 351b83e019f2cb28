// Billing records: their size and their conversion between wire and host order.
#include "Interface/BdiRecord.h"

#include "Qmf/QmfXdr.h"

#include <cstring>
#include <initializer_list>

uint32_t BdiRecord::SizeOf() const
{
    return BdiRecordSize(uint32_t(DstLen) + SrcLen + MsgLen + SubLen + EventLen, McrCnt);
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
