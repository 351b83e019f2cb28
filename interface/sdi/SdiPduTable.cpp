// The status display table, made from SDI_PDUS, with its receive policy.
#include "Interface/SdiPdu.h"

#include "Interface/IfLibVersion.h"
#include "Qmf/QmfResultCodes.h"

namespace {

#define SDI_PDU_ROW(...) QM_IF_PDU_ROW(CSdiPdu_, __VA_ARGS__)
constexpr IfPduInfo kRows[] = {SDI_PDUS(SDI_PDU_ROW)};
#undef SDI_PDU_ROW
static_assert(IfRowsDistinct(kRows));

// An identifier without a class is no refusal here: its bytes are read into the trash.
void Report(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    if (Code != TriRc::BadPduId) IfReportAllocError(LogP, Code, PduID, PduLen, OdaLen);
}

} // namespace

const CIfPduSet& SdiPdus()
{
    static const CIfPduSet Set("sdi", kRows, CSdiPdu_RspGeneral::ID,
                               IfReceivePolicy{IfUnknownPdu::Trash, &Report});
    return Set;
}

uint32_t SdiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    return SdiPdus().NewPdu(PduID, PduLen, PoolP, PduP);
}

void SdiLibVersionCheckCascade()
{
    IfLibVersionCheckCascade();
}
