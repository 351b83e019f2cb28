// Reading the server's answer to a queue statistics request: one routine per kind of result,
// shared by the synchronous requests and the receivers of the asynchronous ones. Each takes the
// transaction's result and the answer PDU (null when none); a non-zero transaction result is
// returned unchanged.
#pragma once

#include "Interface/CSqiPageSet.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

// Opening a file: the general answer (0x4005) gives its result, any other UnexpectedPduID.
uint32_t SqiAnswerResult(uint32_t XactResult, CTriPdu* RspP);

// An hour; *KeyP is always written (0 on failure). The key answer (0x4006) gives 0 and the hour
// key; a general answer gives its result, and UnexpectedPduID for 0, since it carries no key; any
// other answer UnexpectedPduID. PoolP is not used.
uint32_t SqiAnswerKey(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP, uint32_t* KeyP);
// The same as week and hour of the key, both 0 on failure.
uint32_t SqiAnswerHour(uint32_t XactResult, CTriPdu* RspP, uint32_t* WeekP, uint32_t* HourP);

// A page set, or the file names, that a general answer carries, made from PoolP (the pool-less
// allocation when null) and decoded (IfAnswerDecoded). *SetP or *DirP is emptied on every
// failure.
uint32_t SqiAnswerPageSet(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                          TQmfRef<CSqiPageSet>* SetP);
uint32_t SqiAnswerDir(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                      TQmfRef<CQmfStringList>* DirP);
