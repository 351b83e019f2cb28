// Interpretation of status display answers.
#include "Interface/SdiAnswer.h"

#include "Interface/IfAnswer.h"
#include "Interface/SdiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

// Turns the outcome of a status display transaction into one result code, plus an object number or
// a directory where the request asks for one. Answers that need decoding go through the shared
// IfAnswer routines.
uint32_t SdiAnswerResult(uint32_t XactResult, CTriPdu* RspP)
{
    return IfAnswerResult(XactResult, RspP, CSdiPdu_RspGeneral::ID);
}

uint32_t SdiAnswerObjNum(uint32_t XactResult, CTriPdu* RspP, CQmfPool*, uint32_t* NumP)
{
    *NumP = 0;
    if (XactResult) return XactResult;
    if (const auto* NumRspP = IfAnswerAs<CSdiPdu_RspObjNum>(RspP)) {
        *NumP = NumRspP->Value2();
        return 0;
    }
    const auto* GenP = IfAnswerAs<CSdiPdu_RspGeneral>(RspP);
    // A general answer with value 0 brings no number, so it becomes UnexpectedResponse; a value of
    // 5 is returned as 5.
    return GenP && GenP->Value() ? GenP->Value() : SsiRc::UnexpectedResponse;
}

uint32_t SdiAnswerDir(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                      TQmfRef<CQmfStringList>* DirP)
{
    // Renamed before decoding, so codes that IfAnswerDecoded finds itself are returned as they
    // are.
    if (XactResult == QmfRc::MemAllocFail) XactResult = TriRc::LocalMemAllocationFail;
    return IfAnswerDecoded(XactResult, RspP, CSdiPdu_RspGeneral::ID, CSdiPdu_RspGeneral::ID, PoolP,
                           DirP);
}
