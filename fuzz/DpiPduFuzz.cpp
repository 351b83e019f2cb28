// Incoming provisioning PDUs (the input of PduFuzzInput.h), read by the answer routine of every
// output: without one, a count, and a collection of each record type, decoded as the client
// would.
#include "Interface/DpiAnswer.h"
#include "Interface/DpiPdu.h"
#include "Interface/DpiRecords.h"
#include "fuzz/PduFuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename T> uint32_t ReadRows(CTriPdu* PduP)
{
    TQmfRef<TDpiCltn<T>> CltnP;
    if (DpiAnswer(0, PduP, nullptr, &CltnP) != 0) return 0;
    uint32_t Sum = 0;
    for (uint32_t i = 0; i < CltnP->CurRowCnt(); ++i)
        Sum += reinterpret_cast<const uint8_t*>(&CltnP->Row(i))[T::Size - 1];
    return Sum;
}

void ReadPdu(CTriPdu* PduP)
{
    uint32_t Count = 0;
    uint32_t Sum = DpiAnswer(0, PduP) + DpiAnswer(0, PduP, &Count) + Count;
#define DPI_READ(Record, Size) Sum += ReadRows<Record>(PduP);
    DPI_RECORDS(DPI_READ)
#undef DPI_READ
    FuzzKeep(Sum);
}

} // namespace

QM_PDU_FUZZ_TARGET(DpiPdus, ReadPdu)
