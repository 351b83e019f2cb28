// The status display requests, declared once. Each row gives the operation (the member of
// CSdiClient, and the name of its transaction), its answer kind, its request PDU
// (CSdiPdu_<Pdu>), its parameters (a count and the list) and the PDU's fields made of them.
// CSdiClient declares and defines both forms of every row from it (QM_IF_..._NAMED_REQUEST).
//
// Answer kinds, with the outputs of the synchronous form and the receiver of the asynchronous
// one (CSdiRspRx_<Kind>; SdiAnswer.h says what each reads):
//   General  none;
//   ObjNum   uint32_t* NumP: the page or file number the server assigned (always written);
//   Dir      TQmfRef<CQmfStringList>* DirP: the names, decoded.
#pragma once

#include "Interface/IfRequests.h"

// X(Operation, Kind, Pdu, N, (parameters), (PDU fields))
#define SDI_REQUESTS(X)                                                                            \
    X(PageDir, Dir, ReqPageDir, 0, (), (0u))                                                       \
    X(FileDir, Dir, ReqFileDir, 0, (), (0u))                                                       \
    X(PageSubscribe, ObjNum, ReqPageSubscribe, 1, (const char* PageNameP),                         \
      (PageNameP, uint8_t(0)))                                                                     \
    X(PageUnsubscribe, General, ReqPageUnsubscribe, 1, (uint32_t PageNum), (PageNum))              \
    X(FileSubscribe, ObjNum, ReqFileSubscribe, 1, (const char* FileNameP),                         \
      (FileNameP, uint8_t(0)))                                                                     \
    X(FileUnsubscribe, General, ReqFileUnsubscribe, 1, (uint32_t FileNum), (FileNum))

#define SDI_SYNC_PARAMS_General(N, P) QM_IF_PARAMS(N, P)
#define SDI_SYNC_PARAMS_ObjNum(N, P) QM_IF_PARAMS_THEN(N, P) uint32_t* NumP
#define SDI_SYNC_PARAMS_Dir(N, P) QM_IF_PARAMS_THEN(N, P) TQmfRef<CQmfStringList>* DirP
#define SDI_SYNC_READ_General &SdiAnswerResult
#define SDI_SYNC_READ_ObjNum &SdiAnswerObjNum, PoolP().Get(), NumP
#define SDI_SYNC_READ_Dir &SdiAnswerDir, PoolP().Get(), DirP

#define SDI_DECLARE_REQUEST(...) QM_IF_DECLARE_NAMED_REQUEST(SDI, CSdiRspRx_, __VA_ARGS__)
