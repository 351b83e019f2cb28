// Receivers of the asynchronous billing data requests (see TIfRspRx.h): the user derives from
// the one of its request and implements Reply.
#pragma once

#include "Interface/BdiAnswer.h"
#include "Interface/CBdiRecordSet.h"
#include "Interface/TIfRspRx.h"
#include "Qmf/TQmfRef.h"

// GetNext: Reply(Result, the decoded record set) as BdiAnswerRecordSet reads it.
using CBdiRspRx_RecordSet = TIfRspRx_Value<TQmfRef<CBdiRecordSet>, &BdiAnswerRecordSet>;
