// Interpretation of messaging answers.
#include "Interface/CmiAnswer.h"

#include "Interface/CmiPdu.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <new>

namespace {

// The answer as an answer of class AnswerT (by its identifier), or null.
template <typename AnswerT> const AnswerT* As(CTriPdu* RspP)
{
    // Both identifier and class must match; a null answer gives null, so callers need no test of
    // their own.
    return RspP && RspP->PduID() == AnswerT::ID ? dynamic_cast<const AnswerT*>(RspP) : nullptr;
}

// What a request that expects a value makes of an answer that is not of its kind.
uint32_t WithoutValue(CTriPdu* RspP)
{
    const auto* GenP = As<CCmiPdu_RspGeneral>(RspP);
    // A general answer with a nonzero code, say 5, yields that 5. One with code 0 reports success
    // but brings no value, so it counts as unexpected, like any other kind.
    return GenP && GenP->Value() ? GenP->Value() : CmiRc::UnexpectedResponse;
}

template <typename AnswerT, typename T>
uint32_t ItemAnswer(uint32_t XactResult, CTriPdu* RspP, T* ValueP)
{
    // A failed transaction takes precedence, and the answer is not looked at. ValueP is written
    // only when 0 is returned.
    if (XactResult) return XactResult;
    const AnswerT* AnswerP = As<AnswerT>(RspP);
    if (!AnswerP) return WithoutValue(RspP);
    AnswerP->Value(ValueP);
    return 0;
}

} // namespace

uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP)
{
    if (XactResult) return XactResult;
    const auto* GenP = As<CCmiPdu_RspGeneral>(RspP);
    return GenP ? GenP->Value() : CmiRc::UnexpectedResponse;
}

// The cookie is written on success and zeroed for an answer of another kind; after a failed
// transaction or a nonzero result in the cookie answer it keeps its old value.
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, uint32_t* CookieP)
{
    if (XactResult) return XactResult;
    const auto* CookieRspP = As<CCmiPdu_RspCookie>(RspP);
    if (!CookieRspP) {
        *CookieP = 0;
        return WithoutValue(RspP);
    }
    uint32_t Result = 0;
    CookieRspP->Value1(&Result);
    if (Result == 0) CookieRspP->Value2(CookieP);
    return Result;
}

uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiLocation* LocationP)
{
    return ItemAnswer<CCmiPdu_RspLocation>(XactResult, RspP, LocationP);
}

uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiAlias* AliasP)
{
    return ItemAnswer<CCmiPdu_RspDevAlias>(XactResult, RspP, AliasP);
}

uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiMessageKey* KeyP)
{
    return ItemAnswer<CCmiPdu_RspMsgKey>(XactResult, RspP, KeyP);
}

uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                   TQmfRef<CmiAliasData>* DataP)
{
    uint32_t Result = 0;
    // The value of this PDU is itself a result code, so two checks follow: whether the answer is
    // of the right kind, then what it says.
    if (const uint32_t Failed = ItemAnswer<CCmiPdu_RspAliasInfo>(XactResult, RspP, &Result))
        return Failed;
    if (Result) return Result;
    // RspP cannot be null here, as its class has been matched. A success without data, or with
    // truncated data, is still a failure.
    if (!RspP->OdaP() || RspP->OdaTrunc()) return TriRc::OdaMission;
    // The new object refers to the PDU's data, still in wire order; decoding is left to the
    // caller.
    try {
        *DataP = QmfPoolNew<CmiAliasData>(PoolP, PoolP, TQmfRef<CTriOda>(RspP->OdaP()));
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
    return 0;
}
