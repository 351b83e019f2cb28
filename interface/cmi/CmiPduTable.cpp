// The messaging table, made from CMI_PDUS, with its receive policy.
#include "Interface/CmiPdu.h"

#include "Qmf/QmfResultCodes.h"

#include <ace/Log_Msg.h>

namespace {

#define CMI_PDU_ROW(...) QM_IF_PDU_ROW(CCmiPdu_, __VA_ARGS__)
constexpr IfPduInfo kRows[] = {CMI_PDUS(CMI_PDU_ROW)};
#undef CMI_PDU_ROW
// A clash between rows stops the build instead of making lookups ambiguous at run time.
static_assert(IfRowsDistinct(kRows));

void Report(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    if (Code == TriRc::BadPduId)
        ACE_ERROR((LM_ERROR, ACE_TEXT("%N:%l: Invalid PduID\n")));
    else if (Code == TriRc::UnexpectedOda)
        ACE_ERROR((LM_ERROR, ACE_TEXT("%N:%l: Invalid incoming Cmi PDU: 0x%x\n"), PduID));
    else
        IfReportAllocError(LogP, Code, PduID, PduLen, OdaLen);
}

} // namespace

const CIfPduSet& CmiPdus()
{
    // Built on the first call and shared from then on; the general answer's identifier tells
    // CIfClient which PDU to answer with.
    static const CIfPduSet Set("cmi", kRows, CCmiPdu_RspGeneral::ID,
                               IfReceivePolicy{IfUnknownPdu::Refuse, &Report});
    return Set;
}

TQmfRef<CTriPdu> CmiNewPdu(uint32_t PduID, uint32_t PduLen, CTriPdu* TrashPduP, CQmfPool* PoolP)
{
    TQmfRef<CTriPdu> PduP;
    const uint32_t Result = CmiPdus().NewPdu(PduID, PduLen, PoolP, &PduP);
    // Only a failed allocation yields the caller's trash PDU; other errors are reported and return
    // null.
    if (Result == QmfRc::MemAllocFail) return TrashPduP;
    // With a null log, codes other than the two Report prints itself leave no line.
    if (Result != 0) Report(nullptr, Result, PduID, PduLen, 0);
    return PduP;
}
