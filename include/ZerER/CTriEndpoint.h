// One end of a ZerER session: a client, or one session of a serving port. It owns what outlives
// a single connection and routes PDUs between the connection of the moment and the interface.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriHoldQ.h"
#include "ZerER/CTriLogBase.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriClientStats.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriConnectUri.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class CQmfCommand;
class CTriHandler;
class CTriMcHandler;
class CTriReqWheel;
class CTriRspRx;
class CTriRspTx;
class CTriRspWheel;

// Held through TQmfRef; the last Release hands the endpoint to the transport task, which
// destroys it on its own thread after the current event. Every operation whose name begins with
// an underscore runs on the transport thread; other threads act on an endpoint only by posting
// commands (Connect, Disconnect, PostReq, XactReq, SubscribeMC).
//
// Session resumption. Serial numbers come in two sequences, one per direction of initiative:
// the response wheel numbers what this end starts (requests and events), the request wheel
// records the serial numbers of what the peer starts. The login envelopes carry, for each end,
// the serial number it last assigned (_LastRxReqSerN) and the serial number of the last request
// or event it received (_LastRxRspSerN). After a break, _Replay sends again:
//  - from the response wheel's log, every request and event after the one the peer reports as
//    its last received, oldest first; when the log no longer holds that one (and the peer has
//    not received everything), nothing is sent and the session cannot be resumed
//    (TransactionLost);
//  - from the request wheel's log, every response it holds: the peer drops a response whose
//    request it no longer waits for, so sending one twice is harmless. A response older than
//    the log is not recovered; the peer's request then ends by its own time-out.
// PDUs held while the connection was down and also in a log go out once, with the replay.
class CTriEndpoint : public CTriLogBase
{
public:
    static constexpr uint32_t CmdPoolBuffers = 512;
    static constexpr uint32_t KeyNameSize = 64;
    static constexpr uint32_t TextSize = 32;
    static constexpr uint32_t LogLineSize = LineSize;
    static constexpr size_t MaxMcGroups = 16;
    static constexpr uint32_t ReasonSize = 384;

    CTriEndpoint(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP,
                 TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CTriEndpoint(const CTriEndpoint&) = delete;
    CTriEndpoint& operator=(const CTriEndpoint&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    uint32_t RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Sends a request (with its receiver) or an event (RspP null); a client implements it.
    virtual void _PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP) = 0;
    // An empty PDU able to receive an incoming PDU of this id and these lengths (with an
    // out-of-line data object attached when OdaLen is not 0), or null for an unknown id.
    virtual TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) = 0;
    // An incoming request (with its responder) or event (RspP null); LocalCongestion tells
    // that the peer has more requests outstanding than it announced.
    virtual void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) = 0;
    virtual void Notify_Disconnect(uint32_t Result) = 0;
    virtual void Notify_DisconnectFail(uint32_t Result) = 0;
    virtual void Notify_Break() {}
    virtual void Notify_Reconnect() {}

    // What the connection handler reports, on the transport thread. A client acts on all of
    // them; a server session only on _Notify_Disconnect and _Notify_Reconnect.
    virtual void _Notify_Connect() {}
    virtual void _Notify_ConnectFail(uint32_t) {}
    virtual void _Notify_Reconnect() {}
    virtual void _Notify_ReconnectFail(uint32_t) {}
    virtual void _Notify_Disconnect(uint32_t) {}

    // The incoming PDU is decoded and routed to the wheel of its type; a non-zero result ends
    // the connection (BadPdu for a body that does not decode).
    uint32_t _ProcPdu(TQmfRef<CTriPdu> PduP);
    // Transmits on the logged-in connection, or holds the PDU until there is one.
    virtual void _Tx(TQmfRef<CTriPdu> PduP);
    // Sends the response to request SerN of the peer.
    void _Respond(TQmfRef<CTriPdu> PduP, uint32_t SerN);
    // Request SerN of the peer will not be answered (its responder was dropped).
    void _Forget(uint32_t SerN);
    // BadAccount, TransportMismatch or 0 for a resuming login.
    uint32_t _Validate(const char* IdP, const char* PwP, TriTransportType Type) const;
    // Sends again what the peer reports not to have received (see above); false, sending
    // nothing, when the log no longer reaches back. ReqSerN is the serial number the peer last
    // assigned, RspSerN the serial number of the last request or event it received.
    bool _Replay(uint32_t ReqSerN, uint32_t RspSerN);
    // Whether _Replay would succeed for a peer that received RspSerN last.
    bool _CanReplay(uint32_t RspSerN) const;
    void _SubscribeMC(const char* AddressP);

    // Any thread: joins the multicast group on the connected port (through the transport task).
    uint32_t SubscribeMC(const char* AddressP);

    uint32_t SessionID() const { return m_SessionID.load(std::memory_order_acquire); }
    void SessionID(uint32_t ID) { m_SessionID.store(ID, std::memory_order_release); }
    void _PeerMaxPend(uint32_t Max);
    uint32_t _LastRxReqSerN() const;
    uint32_t _LastRxRspSerN() const;

    const TriConfig* ConfigP() const { return m_ConfigP; }
    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }
    CQmfPool* CmdPoolP() const { return m_CmdPoolP; }
    const char* KeyNameP() const { return m_KeyName; }
    const char* AcctIDP() const { return m_AcctID; }
    const char* AcctPWP() const { return m_AcctPW; }
    const char* HostP() const { return m_Host; }
    TriTransportType RequiredType() const { return m_RequiredType; }
    void RequiredType(TriTransportType Type) { m_RequiredType = Type; }
    CTriHoldQ& HoldQ() { return m_HoldQ; }
    CTriReqWheel* ReqWheelP() const { return m_ReqWheelP; }
    CTriRspWheel* RspWheelP() const { return m_RspWheelP; }
    // Receivers that exist for this endpoint (transactions not yet forgotten by their owners).
    uint32_t PendingCount() const { return m_PendingCount.load(std::memory_order_acquire); }
    void PendingInc() { m_PendingCount.fetch_add(1, std::memory_order_acq_rel); }
    void PendingDec() { m_PendingCount.fetch_sub(1, std::memory_order_acq_rel); }
    // The figures of this end's connections and transactions (TriClientStats).
    CTriStatsCounters& StatsCounters() { return m_Stats; }
    const CTriStatsCounters& StatsCounters() const { return m_Stats; }

    // Why the connection of the moment failed or ended, in a few words after the peer's host and
    // port ("127.0.0.5:50204: connect: Connection refused"); empty when nothing failed. The
    // handler sets it where it sees the failure, the notifications that report the failure read
    // it; transport thread only.
    const char* FailReason() const { return m_FailReason; }
    void _SetFailReason(const char* FmtP, ...) __attribute__((format(printf, 2, 3)));
    void _ClearFailReason() { m_FailReason[0] = '\0'; }

    // The connection of the moment; the handler binds and unbinds itself.
    CTriHandler* _HandlerP() const { return m_HandlerP; }
    void _BindHandler(CTriHandler* HandlerP) { m_HandlerP = HandlerP; }
    // Forgets HandlerP if it is the current one.
    void _DropHandler(CTriHandler* HandlerP);
    CTriMcHandler* _McHandlerP() const { return m_McHandlerP; }

    void LogEventV(char Level, const char* FmtP, va_list Args) override
        __attribute__((format(printf, 3, 0)));
    CQmfLogSink* TopicLoggerP() const { return m_TopicLoggerP; }
    CQmfLogSink* MainLoggerP() const { return m_MainLoggerP; }

    // Posts a command to the transport task: 0, or TriRc::Stopped when the task does not run
    // (the command is then discarded).
    static uint32_t Post(CQmfCommand* CmdP);

    // Only the transport task deletes an endpoint (through its last Release).
    ~CTriEndpoint() override;

protected:
    // Each at most 31 characters; the key name is rebuilt.
    void SetAccount(const char* AcctIDP, const char* AcctPWP);
    void SetHost(const char* HostP);
    void BuildKeyName();

    // Numbers, logs and transmits a request or event once the subclass has checked its own
    // state; a full table or a full transmit queue ends the request with LocalCongestion.
    void SendTransaction(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP);
    // Resets both wheels and the hold queue for a new session: pending transactions end with
    // Result.
    void ResetSession(uint32_t Result);
    void _SetMcHandler(CTriMcHandler* McP);
    void CloseMcHandler();

    // Allocates a command from the endpoint's pool, falling back to the general heap when the
    // pool is exhausted.
    template <typename Cmd, typename... Args> Cmd* NewCmd(Args&&... A);

private:
    char m_KeyName[KeyNameSize] = {};
    mutable std::atomic<uint32_t> m_RefCount{0};
    CTriHoldQ m_HoldQ;
    CTriReqWheel* m_ReqWheelP = nullptr;
    CTriRspWheel* m_RspWheelP = nullptr;
    std::atomic<uint32_t> m_SessionID{0};
    CTriHandler* m_HandlerP = nullptr;
    CTriMcHandler* m_McHandlerP = nullptr;
    char m_AcctID[TextSize] = {};
    char m_AcctPW[TextSize] = {};
    char m_Host[TextSize] = {};
    char m_FailReason[ReasonSize] = {};
    TriTransportType m_RequiredType = TriTransport_Tcp;
    TQmfRef<CQmfLogSink> m_TopicLoggerP;
    TQmfRef<CQmfLogSink> m_MainLoggerP;
    std::atomic<uint32_t> m_PendingCount{0};
    TQmfRef<CQmfPool> m_CmdPoolP;
    TQmfRef<CQmfPool> m_PoolP;
    const TriConfig* m_ConfigP;
    std::vector<std::string> m_McGroups;
    CTriStatsCounters m_Stats;
};

template <typename Cmd, typename... Args> Cmd* CTriEndpoint::NewCmd(Args&&... A)
{
    try {
        return new (m_CmdPoolP.Get()) Cmd(static_cast<Args&&>(A)...);
    } catch (const std::bad_alloc&) {
        return new Cmd(static_cast<Args&&>(A)...);
    }
}
