// Incoming queue statistics PDUs (the input of PduFuzzInput.h), read by every answer routine:
// an hour, a page set with every page's record, the file names.
#include "Interface/SqiAnswer.h"
#include "Interface/SqiPdu.h"
#include "fuzz/PduFuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void ReadPdu(CTriPdu* PduP)
{
    uint32_t Week = 0, Hour = 0;
    uint64_t Sum = SqiAnswerResult(0, PduP) + SqiAnswerHour(0, PduP, &Week, &Hour) + Week + Hour;
    TQmfRef<CSqiPageSet> SetP;
    if (SqiAnswerPageSet(0, PduP, nullptr, &SetP) == 0)
        for (uint32_t p = 0; p < SetP->PageCount(); ++p)
            Sum += SetP->PageRecord(p).QueueTime.MsgCnt;
    TQmfRef<CQmfStringList> DirP;
    if (SqiAnswerDir(0, PduP, nullptr, &DirP) == 0)
        while (const char* NameP = DirP->NextP())
            Sum += std::strlen(NameP);
    FuzzKeep(Sum);
}

} // namespace

QM_PDU_FUZZ_TARGET(SqiPdus, ReadPdu)
