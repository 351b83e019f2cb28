// Reading the server's answer to a status display request: one routine per kind of result,
// shared by the synchronous requests and the receivers of the asynchronous ones. Each takes the
// transaction's result and the answer PDU (null when none); a non-zero transaction result is
// returned unchanged.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

// Unsubscribing: the general answer (0x400B) gives its result, any other UnexpectedPduID.
uint32_t SdiAnswerResult(uint32_t XactResult, CTriPdu* RspP);

// Subscribing; *NumP is always written (0 on failure). The object-number answer (0x400C) gives
// 0 and its second value; a general answer gives its result, and UnexpectedResponse of the
// system status family (0x4120000D) for 0, since it carries no number; any other answer that
// code too. PoolP is not used.
uint32_t SdiAnswerObjNum(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP, uint32_t* NumP);

// A directory: the names that a general answer carries (IfAnswerDecoded), made from PoolP (the
// pool-less allocation when null); a transaction or list that runs out of memory gives
// LocalMemAllocationFail. *DirP is emptied on every failure.
uint32_t SdiAnswerDir(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                      TQmfRef<CQmfStringList>* DirP);
