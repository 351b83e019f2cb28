// Reading the answers that interfaces share: a general answer's result, the out-of-line data an
// answer carries, and a set decoded over that data. Each takes the transaction's result and the
// answer PDU (null when none); a non-zero transaction result is returned unchanged. Answers
// whose one value is their result are read as CQmfPdu_1Value; an answer of any other identifier
// gives UnexpectedPduID. Outputs are emptied first and written on success only.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>
#include <new>

// The answer as an answer of class AnswerT (by its identifier AnswerT::ID), or null.
template <typename AnswerT> const AnswerT* IfAnswerAs(CTriPdu* RspP)
{
    return RspP && RspP->PduID() == AnswerT::ID ? dynamic_cast<const AnswerT*>(RspP) : nullptr;
}

// The result of a general answer GeneralID.
uint32_t IfAnswerResult(uint32_t XactResult, CTriPdu* RspP, uint32_t GeneralID);

// The out-of-line data of an answer DataID: its result when that is not 0, OdaMission when the
// data is missing or was dropped for lack of memory, else 0 and the data. A general answer
// GeneralID of another identifier gives its result, and UnexpectedPduID for 0, since it
// carries no data.
uint32_t IfAnswerData(uint32_t XactResult, CTriPdu* RspP, uint32_t DataID, uint32_t GeneralID,
                      TQmfRef<CTriOda>* DataP);

// The data of IfAnswerData as a SetT (made from the data, from PoolP or the pool-less
// allocation when null, and decoded with its Decode()): LocalMemAllocationFail when no SetT can
// be made, OdaCorrupt when it does not decode.
template <typename SetT>
uint32_t IfAnswerDecoded(uint32_t XactResult, CTriPdu* RspP, uint32_t DataID, uint32_t GeneralID,
                         CQmfPool* PoolP, TQmfRef<SetT>* SetP)
{
    *SetP = nullptr;
    TQmfRef<CTriOda> DataP;
    if (const uint32_t Result = IfAnswerData(XactResult, RspP, DataID, GeneralID, &DataP))
        return Result;
    TQmfRef<SetT> NewP;
    try {
        NewP = QmfPoolNew<SetT>(PoolP, DataP);
    } catch (const std::bad_alloc&) {
        return TriRc::LocalMemAllocationFail;
    }
    if (!NewP->Decode()) return TriRc::OdaCorrupt;
    *SetP = NewP;
    return 0;
}
