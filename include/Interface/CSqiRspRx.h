// Receivers of the asynchronous queue statistics requests (see TIfRspRx.h): the user derives
// from the one of its request and implements Reply.
#pragma once

#include "Interface/CSqiPageSet.h"
#include "Interface/SqiAnswer.h"
#include "Interface/TIfRspRx.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

// FileOpen: Reply(Result) as SqiAnswerResult reads it.
using CSqiRspRx_Connect = TIfRspRx_Result<&SqiAnswerResult>;
// GetDir: Reply(Result, the file names) as SqiAnswerDir.
using CSqiRspRx_Dir = TIfRspRx_Value<TQmfRef<CQmfStringList>, &SqiAnswerDir>;
// GetFirstHour, GetLastHour: Reply(Result, the hour key) as SqiAnswerKey.
using CSqiRspRx_Key = TIfRspRx_Value<uint32_t, &SqiAnswerKey>;
// GetPageList, GetPageSum: Reply(Result, the decoded page set) as SqiAnswerPageSet.
using CSqiRspRx_Query = TIfRspRx_Value<TQmfRef<CSqiPageSet>, &SqiAnswerPageSet>;
