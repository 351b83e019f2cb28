// Reading the server's answer to a billing data request, shared by the synchronous request and
// the receiver of the asynchronous one.
#pragma once

#include "Interface/CBdiRecordSet.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

// A record set: a non-zero transaction result is returned unchanged; the record set answer
// (0x4001) gives its result when that is not 0, OdaMission without data, OdaCorrupt for data
// that does not decode, else 0 and the set made from PoolP (the pool-less allocation when null)
// over the data; the general answer (0x4002) gives its result, and UnexpectedPduID for 0, since
// it carries no set; any other answer UnexpectedPduID. *SetP is emptied on every failure.
uint32_t BdiAnswerRecordSet(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                            TQmfRef<CBdiRecordSet>* SetP);
