// The native client of the status display interface: the server's status pages and log files,
// listed and subscribed to by name, and, from the server, the field updates of subscribed
// pages, the log messages of subscribed files and the closing of pages and files.
#pragma once

#include "Interface/CIfClient.h"
#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiRspRx.h"
#include "Interface/CSdiUpdateList.h"
#include "Interface/SdiAnswer.h"
#include "Interface/SdiPdu.h"
#include "Interface/SdiRequests.h"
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
// MemAllocFail, or when the transport does not run).
//
// What the client decides where the interface leaves it open: updates and messages whose data
// is missing, was dropped for lack of memory or does not decode are dropped with a line at
// level 'w'; nothing from the server is answered but with RemoteCongestion.
class CSdiClient : public CIfClient
{
public:
    static const TriConfig& _SdiConfig;

    // Without a pool the client makes a growing one named "Sdi Client", limited to MemAlloc
    // bytes (0: no limit). The loggers may be empty.
    CSdiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CSdiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CSdiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread. A request from the server is answered RemoteCongestion when the peer
    // exceeds its allowance; otherwise the four notifications below receive what they take and
    // everything else is dropped.
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // Unsolicited traffic, on the transport thread; none of them may block it. The lists are
    // decoded, their cursor on the first element.
    virtual void Notify_Update(TQmfRef<CSdiLogMsgList> ListP) = 0;
    virtual void Notify_Update(TQmfRef<CSdiUpdateList> ListP) = 0;
    virtual void Notify_PageClose(uint32_t PageNum) = 0;
    virtual void Notify_FileClose(uint32_t FileNum) = 0;

    // Every request of SdiRequests.h, in its synchronous and its asynchronous form.
    SDI_REQUESTS(SDI_DECLARE_REQUEST)

    // Asks the server to send updates by UDP (true) or not, posting the request as an event:
    // nothing waits for an answer. 0, MemAllocFail or Stopped.
    uint32_t UseUdp(bool Use);

private:
    friend struct ::IfDispatchAccess;

    // The server's requests and events, by class (see TIfDispatch).
    void Receive(CSdiPdu_ReqPageClose& Pdu, CTriRspTx* RspP);
    void Receive(CSdiPdu_ReqPageUpdate& Pdu, CTriRspTx* RspP);
    void Receive(CSdiPdu_ReqFileUpdate& Pdu, CTriRspTx* RspP);
    void Receive(CSdiPdu_ReqFileClose& Pdu, CTriRspTx* RspP);

    // The decoded list of ListT over the PDU's data, or null (logged) when there is none.
    template <typename ListT> TQmfRef<ListT> DecodedList(CTriPdu& Pdu, uint32_t SequenceNumber);
};
