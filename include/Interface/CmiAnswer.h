// Reading the server's answer to a messaging request: one overload per kind of result, shared by
// the synchronous requests and the receivers of the asynchronous ones. Each takes the
// transaction's result and the answer PDU (null when none). A non-zero transaction result is
// returned unchanged; a general answer gives its result, and UnexpectedResponse for result 0
// to a request that expects a value, since it carries none; an answer of another kind gives
// UnexpectedResponse. Outputs are written on success only unless stated otherwise.
#pragma once

#include "Interface/CmiAliasData.h"
#include "Interface/CmiRecords.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

class CQmfPool;

// A request without a value: the general answer's result (0 included).
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP);

// The cookie answer (0x4083): its first value, the result; the cookie, its second value, is
// written when that is 0. *CookieP is set to 0 when a general answer or one of another kind
// came.
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, uint32_t* CookieP);

// The location (0x4082), alias (0x4081) and message-key (0x4084) answers: 0 and the record.
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiLocation* LocationP);
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiAlias* AliasP);
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CmiMessageKey* KeyP);

// The alias-info answer (0x4086): its result when non-zero; OdaMission when its data is missing
// or was dropped for lack of memory; MemAllocFail when no CmiAliasData can be made from PoolP
// (the pool-less allocation when null); else 0 and a CmiAliasData over the data, not yet
// decoded.
uint32_t CmiAnswer(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                   TQmfRef<CmiAliasData>* DataP);
