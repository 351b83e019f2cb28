// The billing data table, made from BDI_PDUS, with its receive policy.
#include "Interface/BdiPdu.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriLogBase.h"

namespace {

#define BDI_PDU_ROW(...) QM_IF_PDU_ROW(CBdiPdu_, __VA_ARGS__)
constexpr IfPduInfo kRows[] = {BDI_PDUS(BDI_PDU_ROW)};
#undef BDI_PDU_ROW
// Evaluated at compile time, so a table that fails the check does not build.
static_assert(IfRowsDistinct(kRows));

void ReportPdu(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    // LogP may be null; the failure then goes unreported.
    if (LogP)
        LogP->LogEvent('e',
                       "<- PDU allocation failure (PduID=%u, PduLen=%u, OdaLen=%u, Error=%08x)",
                       PduID, PduLen, OdaLen, Code);
}

// Unexpected out-of-line data gets a line of its own with the identifier in hex; the other codes
// go to IfReportAllocError.
void ReportData(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    if (Code != TriRc::UnexpectedOda)
        IfReportAllocError(LogP, Code, PduID, PduLen, OdaLen);
    else if (LogP)
        LogP->LogEvent('e', "Unexpected ODA (PduID=%04x)", PduID);
}

} // namespace

const CIfPduSet& BdiPdus()
{
    // Built on the first call and shared by later ones; C++ runs this initialization once even
    // when several threads arrive together.
    static const CIfPduSet Set("bdi", kRows, CBdiPdu_RspGeneral::ID,
                               IfReceivePolicy{IfUnknownPdu::Refuse, &ReportPdu, &ReportData});
    return Set;
}
