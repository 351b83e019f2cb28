// The native client of the billing data interface: the next batch of billing records that the
// server holds for its collector.
#pragma once

#include "Interface/BdiAnswer.h"
#include "Interface/BdiPdu.h"
#include "Interface/BdiRequests.h"
#include "Interface/CBdiRecordSet.h"
#include "Interface/CBdiRspRx.h"
#include "Interface/CIfClient.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/TriConfig.h"

#include <cstdint>

// Made with new and held through TQmfRef, like every endpoint. The synchronous request returns
// 0 or the failure code; it blocks the calling thread and is refused with Deadlock on the
// transport thread. The asynchronous request returns at once and ends its receiver exactly once,
// on the transport thread (on the calling thread when the request PDU cannot be allocated, with
// MemAllocFail, or when the transport does not run). The client takes no requests from the
// server: each is answered BadPduId, so that the server's transaction ends.
class CBdiClient : public CIfClient
{
public:
    static const TriConfig& _BdiConfig;
    // The allowance of the pool the client makes when none is given.
    static constexpr uint32_t DefaultMemAlloc = 0x100000;

    // Without a pool the client makes a growing one named "Bdi Client", limited to MemAlloc
    // bytes (DefaultMemAlloc when not given; 0: no limit). The loggers may be empty.
    CBdiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CBdiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CBdiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread.
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // Every request of BdiRequests.h, in its synchronous and its asynchronous form.
    BDI_REQUESTS(BDI_DECLARE_REQUEST)
};
