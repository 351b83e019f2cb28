// The base of every interface client: connect, automatic reconnection after a broken
// connection, disconnect, and the transactions shared by all interfaces.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfMitMMap.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriConnectUri.h"

#include <atomic>
#include <chrono>
#include <cstdint>

class CTriHandler;
class CTriRspRx;

enum TriClientState : uint32_t
{
    TriClientState_Disconnected = 0,
    // Also while a broken connection is being re-established.
    TriClientState_Connecting = 1,
    TriClientState_Connected = 2,
    TriClientState_Disconnecting = 4,
};

// A derived interface client provides NewPdu, Notify_Req and the connection notifications; all
// of them are called on the transport thread, which they must not block. Connect, Disconnect,
// PostReq, XactReq and SubscribeMC may be called on any thread; a result of 0 from Connect or
// Disconnect means only that the request was accepted, the outcome arrives as a notification.
class CTriClient : public CTriEndpoint
{
public:
    // Counts itself in the transport task's client count until destroyed.
    CTriClient(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    ~CTriClient() override;

    // Stores the address and the account (each text at most 31 characters), then Connect().
    uint32_t Connect(const TriConnectUri* UriP, const char* AcctIDP, const char* AcctPWP);
    // 0 (a connect command is posted), BusyConnecting, AlreadyConnected or BusyDisconnecting.
    uint32_t Connect();
    // 0 (a disconnect command is posted), AlreadyDisconnected, BusyConnecting or
    // BusyDisconnecting.
    uint32_t Disconnect();

    // Sends a request whose receiver is called later on the transport thread, or an event
    // (RspP null). 0, or TriRc::Stopped when the task does not run (the receiver is then ended
    // with Stopped at once, on the calling thread).
    uint32_t PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP);
    // Sends a request and waits for its end: the response PDU (null when none) and in *ResultP
    // 0 or the code that ended it. On the transport thread it refuses with Deadlock at once; a
    // request the task can no longer run ends with Stopped.
    TQmfRef<CTriPdu> XactReq(TQmfRef<CTriPdu> PduP, uint32_t* ResultP, const char* NameP);

    // FailReason() (see CTriEndpoint) says why, during the failure notifications.
    virtual void Notify_Connect() = 0;
    virtual void Notify_ConnectFail(uint32_t FailCode) = 0;

    // Any thread; applies from the next connection: bytes that may wait to be written to the
    // server before requests are refused with LocalCongestion (0: no limit).
    void TxQueueLimit(uint32_t Bytes) { m_TxQueueLimit.store(Bytes, std::memory_order_relaxed); }
    uint32_t TxQueueLimit() const { return m_TxQueueLimit.load(std::memory_order_relaxed); }

    uint32_t State() const { return m_State.load(std::memory_order_acquire); }
    // Any thread: a snapshot of the client's figures (TriClientStatsJson gives it as text).
    TriClientStats Stats() const;
    // Any thread: from Seconds transport ticks after this call on, Notify_Stats is called every
    // Seconds ticks with the client's figures, connected or not; 0 (the default) stops it, and
    // so does the client's destruction. The interval it has already changes nothing. 0, or
    // TriRc::Stopped when the task does not run.
    uint32_t StatsInterval(uint32_t Seconds);
    uint32_t StatsInterval() const { return m_StatsInterval.load(std::memory_order_relaxed); }
    // On the transport thread's tick, which it must not block.
    virtual void Notify_Stats(const TriClientStats&) {}
    const TriConnectUri& Uri() const { return m_Uri; }
    uint32_t ReconnectAttempts() const { return m_Attempts; }

    // Transport thread.
    void _PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP) override;
    void _Connect();
    void _Disconnect();
    void _Notify_Connect() override;
    void _Notify_ConnectFail(uint32_t FailCode) override;
    void _Notify_Reconnect() override;
    void _Notify_ReconnectFail(uint32_t FailCode) override;
    void _Notify_Disconnect(uint32_t FailCode) override;
    void _Notify_DisconnectFail(uint32_t FailCode);
    // Schedules the first Notify_Stats of an interval of Seconds at tick First (none for 0).
    void _ArmStats(uint32_t Seconds, uint32_t First);

private:
    class CStatsTimer final : public CQmfMitMMapHandler
    {
    public:
        explicit CStatsTimer(CTriClient& Client) : m_Client(Client) {}
        void HandleTimeout(uint32_t Tick) override;
        void HandleCancel() override {}

    private:
        CTriClient& m_Client;
    };

    uint32_t _Reconnect();
    void LoggedIn(const char* WhatP);
    // A failure that no handler explained is reported with its code, after host and port.
    void NameFailure(uint32_t Code);
    // The session is over for good: pending transactions end with SessionEnded, numbering and
    // logs restart, state disconnected.
    void EndSession();
    void DropHandler(bool Close);
    void NoteXactTime(std::chrono::steady_clock::duration Took);
    CTriHandler* NewHandler(bool Reconnect);

    std::atomic<uint32_t> m_State{TriClientState_Disconnected};
    // How long synchronous requests have lately taken, in microseconds (a running average; 0
    // before the first), for their waiters' spin.
    std::atomic<uint32_t> m_XactUsec{0};
    std::atomic<uint32_t> m_TxQueueLimit;
    TriConnectUri m_Uri;
    uint32_t m_Attempts = 0;
    std::atomic<uint32_t> m_StatsInterval{0};
    // Transport thread; destroyed with the client, on that thread, which unschedules it.
    CStatsTimer m_StatsTimer{*this};
};
