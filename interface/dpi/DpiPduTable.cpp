// The provisioning table: a row per operation of DPI_REQUESTS, made from its request class's
// row of DPI_PDUS, and the answer's row.
#include "Interface/DpiPdu.h"

#include "Interface/DpiRequests.h"
#include "Qmf/QmfResultCodes.h"

namespace {

// A class only received (the two-key read) has no operation's row made from it.
#define DPI_CLASS_ROW(ID, Name, ...)                                                               \
    [[maybe_unused]] constexpr IfPduInfo k##Name =                                                 \
        QM_IF_PDU_ROW_OF(CDpiPdu_, ID, Name, __VA_ARGS__);
DPI_PDUS(DPI_CLASS_ROW)
#undef DPI_CLASS_ROW

#define DPI_OPERATION_ROW(Op, ID, Request, Arg, Out) kReq##Request.For(ID, #Op),
constexpr IfPduInfo kRows[] = {DPI_REQUESTS(DPI_OPERATION_ROW) kRspGeneral};
#undef DPI_OPERATION_ROW
static_assert(IfRowsDistinct(kRows));

} // namespace

const CIfPduSet& DpiPdus()
{
    static const CIfPduSet Set("dpi", kRows, CDpiPdu_RspGeneral::ID, IfRefuseUnknown);
    return Set;
}

TQmfRef<CTriPdu> DpiNewPdu(uint32_t PduID, uint32_t PduLen, CTriPdu* TrashPduP, CQmfPool* PoolP)
{
    TQmfRef<CTriPdu> PduP;
    const uint32_t Result = DpiPdus().NewPdu(PduID, PduLen, PoolP, &PduP);
    return Result == QmfRc::MemAllocFail ? TQmfRef<CTriPdu>(TrashPduP) : PduP;
}
