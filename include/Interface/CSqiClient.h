// The native client of the queue statistics interface: the server's hourly statistics files,
// listed and opened, the first and last hour stored, and the pages of a range of hours.
#pragma once

#include "Interface/CIfClient.h"
#include "Interface/CSqiPageSet.h"
#include "Interface/CSqiRspRx.h"
#include "Interface/SqiAnswer.h"
#include "Interface/SqiPdu.h"
#include "Interface/SqiRequests.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/TriConfig.h"

#include <cstdint>

// Made with new and held through TQmfRef, like every endpoint. Synchronous requests return 0 or
// the failure code; they block the calling thread and are refused with Deadlock on the
// transport thread. Asynchronous requests return at once and end their receiver exactly once,
// on the transport thread (on the calling thread when the request PDU cannot be allocated, with
// MemAllocFail, or when the transport does not run). The client has no notifications of its
// own: every request from the server is answered BadPduId.
class CSqiClient : public CIfClient
{
public:
    static const TriConfig& _SqiConfig;

    // Without a pool the client makes a growing one named "Sqi Client", limited to MemAlloc
    // bytes (0: no limit). The loggers may be empty.
    CSqiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CSqiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CSqiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread.
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // Every request of SqiRequests.h, in its synchronous and its asynchronous form.
    SQI_REQUESTS(SQI_DECLARE_REQUEST)
};
