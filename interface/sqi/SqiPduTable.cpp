// The queue statistics table, made from SQI_PDUS, with its receive policy.
#include "Interface/SqiPdu.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriLogBase.h"

namespace {

// Expands SQI_PDUS into a constant table and wraps it in the one CIfPduSet that the client and
// SqiNewPdu share.
#define SQI_PDU_ROW(...) QM_IF_PDU_ROW(CSqiPdu_, __VA_ARGS__)
constexpr IfPduInfo kRows[] = {SQI_PDUS(SQI_PDU_ROW)};
#undef SQI_PDU_ROW
// Rows that clash stop the build.
static_assert(IfRowsDistinct(kRows));

void Report(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    // Lack of memory is logged as a warning about a discarded PDU, or not at all without a log;
    // other codes go to the shared error report.
    if (Code != QmfRc::MemAllocFail)
        IfReportAllocError(LogP, Code, PduID, PduLen, OdaLen);
    else if (LogP)
        LogP->LogEvent('w', "<- PDU discarded (Out Of Memory) (PduID=%08x)", PduID);
}

} // namespace

const CIfPduSet& SqiPdus()
{
    // Built on the first call; the language makes concurrent first calls construct it once.
    static const CIfPduSet Set("sqi", kRows, CSqiPdu_RspGeneral::ID,
                               IfReceivePolicy{IfUnknownPdu::Sink, &Report});
    return Set;
}

uint32_t SqiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    return SqiPdus().NewPdu(PduID, PduLen, PoolP, PduP);
}
