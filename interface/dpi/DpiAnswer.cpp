// Interpretation of provisioning answers.
#include "Interface/DpiAnswer.h"

#include "Interface/DpiPdu.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/CQmfTrashPdu.h"

namespace {

// What an answer of the wrong kind gives: Code, or LocalMemAllocationFail for the trash PDU.
uint32_t WrongKind(CTriPdu* RspP, uint32_t Code)
{
    return dynamic_cast<CQmfTrashPdu*>(RspP) ? TriRc::LocalMemAllocationFail : Code;
}

} // namespace

const CQmfPdu_1Value* DpiGeneralAnswer(CTriPdu* RspP)
{
    return RspP && RspP->PduID() == CDpiPdu_RspGeneral::ID ? dynamic_cast<CQmfPdu_1Value*>(RspP)
                                                           : nullptr;
}

uint32_t DpiAnswer(uint32_t XactResult, CTriPdu* RspP)
{
    if (XactResult) return XactResult;
    const CQmfPdu_1Value* GenP = DpiGeneralAnswer(RspP);
    return GenP ? GenP->Value() : WrongKind(RspP, DpiRc::UnexpectedResponse);
}

uint32_t DpiAnswer(uint32_t XactResult, CTriPdu* RspP, uint32_t* CountP)
{
    if (XactResult) return XactResult;
    const CQmfPdu_1Value* GenP = DpiGeneralAnswer(RspP);
    if (!GenP) return WrongKind(RspP, DpiRc::UnexpectedResponse);
    *CountP = GenP->Value();
    return 0;
}

uint32_t DpiAnswerData(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CTriOda>* DataP)
{
    if (XactResult) return XactResult;
    const CQmfPdu_1Value* GenP = DpiGeneralAnswer(RspP);
    if (!GenP) return WrongKind(RspP, TriRc::UnexpectedPduID);
    if (GenP->Value()) return GenP->Value();
    if (!RspP->OdaP()) return TriRc::OdaMission;
    // Data cut short went to the trash when memory ran out: it is not the collection.
    if (RspP->OdaTrunc()) return TriRc::LocalMemAllocationFail;
    *DataP = RspP->OdaP();
    return 0;
}
