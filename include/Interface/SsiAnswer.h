// Reading the server's answer to a system status request: one routine per kind of result, used
// by the synchronous requests and by the receivers of the asynchronous ones. Each takes the
// transaction's result and the answer PDU (null when none); a non-zero transaction result is
// returned unchanged, and the outputs are written on success only unless stated otherwise.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"

#include <cstddef>
#include <cstdint>

class CQmfPool;

// Any of the value answers (0x4084, 0x4086, 0x4087, 0x4089).
constexpr uint32_t SsiAnyValueAnswer = 0;

// A request without a result value: a general answer (0x4082) gives its result, anything else
// UnexpectedResponse.
uint32_t SsiAnswerResult(uint32_t XactResult, CTriPdu* RspP);

// A request with a 32-bit value; *ValueP is always written (0 on failure). The value answer
// ValueID (or any of them with SsiAnyValueAnswer) gives 0 and its value. A general answer gives
// its result, and UnexpectedResponse when that is 0, since it carries no value. Anything else
// gives UnexpectedResponse.
uint32_t SsiAnswerValue(uint32_t XactResult, CTriPdu* RspP, uint32_t* ValueP,
                        uint32_t ValueID = SsiAnyValueAnswer);

// A system file: the file answer (0x4083) gives its result when non-zero, FileTruncated for
// truncated data, FileMissing without data, else 0 and the image's process buffer. A general
// answer gives its result, or FileMissing for result 0. Success without an answer gives
// 0xFFFFFFFF; anything else UnexpectedResponse. *FileP is emptied on every failure.
uint32_t SsiAnswerFile(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CQmfProcBuf>* FileP);

// Out-of-line data of a general answer (the cipher requests): its result when non-zero,
// FileTruncated for truncated data, FileMissing without data, else 0 and the data. Anything else
// gives UnexpectedResponse. *DataP is emptied on every failure.
uint32_t SsiAnswerData(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CTriOda>* DataP);

// An alarm summary built over whole data (from PoolP, the general heap when null) and decoded:
// 0, MemAllocFail, or FileMissing for data that does not decode. *SummaryP is emptied on every
// failure.
uint32_t SsiDecodeAlarms(TQmfRef<CTriOda> DataP, CQmfPool* PoolP,
                         TQmfRef<CSsiAlarmSummary>* SummaryP);

// The alarm summary of a general answer, as SsiAnswerData, then as SsiDecodeAlarms.
uint32_t SsiAnswerAlarms(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                         TQmfRef<CSsiAlarmSummary>* SummaryP);

// The text of an error-text answer: a general answer with result 0 and untruncated data. Copies
// the text (up to its first NUL, at most Len - 1 characters) into BufP and returns true;
// otherwise copies "Unable to retrieve error text." (cut likewise) and returns false. Len 0
// writes nothing.
bool SsiAnswerErrorText(uint32_t XactResult, CTriPdu* RspP, char* BufP, size_t Len);

// As the asynchronous error-text receiver reads an answer, whatever its result code: the text
// of a general answer's data, or "Error Retrieval Failure: Message Truncated", "... Message Not
// Received" or "... Unexpected Response", cut to Len - 1 characters.
void SsiAnswerMessage(CTriPdu* RspP, char* BufP, size_t Len);
