// The billing data requests, declared once. Each row gives the operation (the member of
// CBdiClient, and the name of its transaction), its answer kind, its request PDU
// (CBdiPdu_<Pdu>), its parameters (a count and the list) and the PDU's fields made of them.
// CBdiClient declares and defines both forms of every row from it (QM_IF_..._NAMED_REQUEST).
//
// Answer kinds, with the outputs of the synchronous form and the receiver of the asynchronous
// one (CBdiRspRx_<Kind>; BdiAnswer.h says what each reads):
//   RecordSet  TQmfRef<CBdiRecordSet>* SetP: the next batch of records, decoded.
#pragma once

#include "Interface/IfRequests.h"

// X(Operation, Kind, Pdu, N, (parameters), (PDU fields))
#define BDI_REQUESTS(X)                                                                            \
    /* the next batch of at most MaxCount records */                                               \
    X(GetNext, RecordSet, ReqGetRecordSet, 1, (uint32_t MaxCount), (MaxCount))

#define BDI_SYNC_PARAMS_RecordSet(N, P) QM_IF_PARAMS_THEN(N, P) TQmfRef<CBdiRecordSet>* SetP
#define BDI_SYNC_READ_RecordSet &BdiAnswerRecordSet, PoolP().Get(), SetP

#define BDI_DECLARE_REQUEST(...) QM_IF_DECLARE_NAMED_REQUEST(BDI, CBdiRspRx_, __VA_ARGS__)
