// Reading the server's answer to a provisioning request, one overload per output: each takes
// the transaction's result and the answer (null when none). A non-zero transaction result is
// returned unchanged and the output is not touched. The one answer is the general answer
// 0x4000; one of another kind gives UnexpectedResponse, or UnexpectedPduID with the output
// cleared for a read, and LocalMemAllocationFail instead when the answer was dropped for lack of
// memory (it came as the trash PDU). Outputs are written on success only unless stated
// otherwise.
#pragma once

#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>
#include <new>

// The answer as the general answer, or null for one of another kind.
const CQmfPdu_1Value* DpiGeneralAnswer(CTriPdu* RspP);

// An operation without output: the answer's value, its result.
uint32_t DpiAnswer(uint32_t XactResult, CTriPdu* RspP);

// A count: 0, with the answer's value (the count) in *CountP.
uint32_t DpiAnswer(uint32_t XactResult, CTriPdu* RspP, uint32_t* CountP);

// The data of a read's answer: the answer's value when it is not 0 (a database code such as
// RowNotFound); OdaMission without data; LocalMemAllocationFail when the data was dropped for
// lack of memory; else 0 and the data.
uint32_t DpiAnswerData(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CTriOda>* DataP);

// A read: 0 and the collection of its data, from PoolP (the pool-less allocation when null),
// decoded. OdaCorrupt when the data does not decode (a count above what it holds);
// LocalMemAllocationFail when no collection can be made.
template <typename T>
uint32_t DpiAnswer(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP, TQmfRef<TDpiCltn<T>>* OutP)
{
    if (!XactResult && !DpiGeneralAnswer(RspP)) *OutP = nullptr;
    TQmfRef<CTriOda> DataP;
    if (const uint32_t Result = DpiAnswerData(XactResult, RspP, &DataP)) return Result;
    try {
        TQmfRef<TDpiCltn<T>> CltnP(QmfPoolNew<TDpiCltn<T>>(PoolP, DataP));
        if (!CltnP->Decode()) return TriRc::OdaCorrupt;
        *OutP = CltnP;
        return 0;
    } catch (const std::bad_alloc&) {
        return TriRc::LocalMemAllocationFail;
    }
}
