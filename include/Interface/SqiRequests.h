// The queue statistics requests, declared once. Each row gives the operation (the member of
// CSqiClient, and the name of its transaction), its answer kind, its request PDU
// (CSqiPdu_<Pdu>), its parameters (a count and the list) and the PDU's fields made of them.
// CSqiClient declares and defines both forms of every row from it (QM_IF_..._NAMED_REQUEST).
//
// Answer kinds, with the outputs of the synchronous form and the receiver of the asynchronous
// one (CSqiRspRx_<Kind>; SqiAnswer.h says what each reads):
//   Connect  none;
//   Dir      TQmfRef<CQmfStringList>* DirP: the file names, decoded;
//   Key      uint32_t* WeekP, uint32_t* HourP: the hour (both 0 on failure); the receiver gets
//            its hour key;
//   Query    TQmfRef<CSqiPageSet>* SetP: the page set, decoded.
#pragma once

#include "Interface/IfRequests.h"
#include "Interface/SqiHourKey.h"

// X(Operation, Kind, Pdu, N, (parameters), (PDU fields))
#define SQI_REQUESTS(X)                                                                            \
    X(FileOpen, Connect, ReqConnect, 1, (const char* NameP), (NameP, uint8_t(0)))                  \
    X(GetDir, Dir, ReqDir, 0, (), (0u))                                                            \
    X(GetFirstHour, Key, ReqQEnd, 0, (), (1u))                                                     \
    X(GetLastHour, Key, ReqQEnd, 0, (), (0u))                                                      \
    /* Count hours from hour Hour of week Week */                                                  \
    X(GetPageList, Query, ReqQList, 3, (uint32_t Week, uint32_t Hour, uint32_t Count),             \
      (SqiHourKey(Week, Hour), Count))                                                             \
    X(GetPageSum, Query, ReqQSum, 3, (uint32_t Week, uint32_t Hour, uint32_t Count),               \
      (SqiHourKey(Week, Hour), Count))

#define SQI_SYNC_PARAMS_Connect(N, P) QM_IF_PARAMS(N, P)
#define SQI_SYNC_PARAMS_Dir(N, P) QM_IF_PARAMS_THEN(N, P) TQmfRef<CQmfStringList>* DirP
#define SQI_SYNC_PARAMS_Key(N, P) QM_IF_PARAMS_THEN(N, P) uint32_t *WeekP, uint32_t *HourP
#define SQI_SYNC_PARAMS_Query(N, P) QM_IF_PARAMS_THEN(N, P) TQmfRef<CSqiPageSet>* SetP
#define SQI_SYNC_READ_Connect &SqiAnswerResult
#define SQI_SYNC_READ_Dir &SqiAnswerDir, PoolP().Get(), DirP
#define SQI_SYNC_READ_Key &SqiAnswerHour, WeekP, HourP
#define SQI_SYNC_READ_Query &SqiAnswerPageSet, PoolP().Get(), SetP

#define SQI_DECLARE_REQUEST(...) QM_IF_DECLARE_NAMED_REQUEST(SQI, CSqiRspRx_, __VA_ARGS__)
