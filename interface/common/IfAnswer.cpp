// The answer routines the interfaces share.
#include "Interface/IfAnswer.h"

#include "Qmf/CQmfGenericPdu.h"

namespace {

// The answer as a one-value answer of identifier ID, or null.
const CQmfPdu_1Value* AnswerOf(CTriPdu* RspP, uint32_t ID)
{
    // The identifier is matched before the cast, so a one-value answer under another identifier
    // gives null.
    return RspP && RspP->PduID() == ID ? dynamic_cast<const CQmfPdu_1Value*>(RspP) : nullptr;
}

} // namespace

uint32_t IfAnswerResult(uint32_t XactResult, CTriPdu* RspP, uint32_t GeneralID)
{
    if (XactResult) return XactResult;
    const CQmfPdu_1Value* GenP = AnswerOf(RspP, GeneralID);
    return GenP ? GenP->Value() : TriRc::UnexpectedPduID;
}

// *DataP is null on every failing return; a failed transaction is reported before the answer is
// looked at.
uint32_t IfAnswerData(uint32_t XactResult, CTriPdu* RspP, uint32_t DataID, uint32_t GeneralID,
                      TQmfRef<CTriOda>* DataP)
{
    *DataP = nullptr;
    if (XactResult) return XactResult;
    if (const CQmfPdu_1Value* AnswerP = AnswerOf(RspP, DataID)) {
        // The data answer carries its own result, and a nonzero one wins over any data attached.
        if (AnswerP->Value()) return AnswerP->Value();
        if (!AnswerP->OdaP() || AnswerP->OdaTrunc()) return TriRc::OdaMission;
        *DataP = AnswerP->OdaP();
        return 0;
    }
    const CQmfPdu_1Value* GenP = AnswerOf(RspP, GeneralID);
    // A general answer of 0 would claim success without data, so it becomes UnexpectedPduID; a
    // value of 5 is returned as 5.
    return GenP && GenP->Value() ? GenP->Value() : TriRc::UnexpectedPduID;
}
