// Receivers of the asynchronous status display requests (see TIfRspRx.h): the user derives from
// the one of its request and implements Reply.
#pragma once

#include "Interface/SdiAnswer.h"
#include "Interface/TIfRspRx.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

// PageUnsubscribe, FileUnsubscribe: Reply(Result) as SdiAnswerResult reads it.
using CSdiRspRx_General = TIfRspRx_Result<&SdiAnswerResult>;
// PageSubscribe, FileSubscribe: Reply(Result, the page or file number) as SdiAnswerObjNum.
using CSdiRspRx_ObjNum = TIfRspRx_Value<uint32_t, &SdiAnswerObjNum>;
// PageDir, FileDir: Reply(Result, the names) as SdiAnswerDir.
using CSdiRspRx_Dir = TIfRspRx_Value<TQmfRef<CQmfStringList>, &SdiAnswerDir>;
