// The system status table, made from SSI_PDUS.
#include "Interface/SsiPdu.h"

namespace {

// Turns the PDU list into constant rows, checked for distinctness at compile time, and creates
// PDUs by identifier through one shared set built on first use.
#define SSI_PDU_ROW(...) QM_IF_PDU_ROW(CSsiPdu_, __VA_ARGS__)
constexpr IfPduInfo kRows[] = {SSI_PDUS(SSI_PDU_ROW)};
#undef SSI_PDU_ROW
static_assert(IfRowsDistinct(kRows));

} // namespace

const CIfPduSet& SsiPdus()
{
    static const CIfPduSet Set("ssi", kRows, CSsiPdu_Rsp_General::ID);
    return Set;
}

uint32_t SsiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    return SsiPdus().NewPdu(PduID, PduLen, PoolP, PduP);
}
