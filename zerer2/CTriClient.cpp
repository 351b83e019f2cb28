// The client: connect, reconnect and disconnect, the notifications from its connection, and the
// caller-thread side of its transactions.
#include "ZerER/CTriClient.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriEventPool.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriMcHandler.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/CTriEndpointCmds.h"

#include <algorithm>
#include <chrono>

CTriClient::CTriClient(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP,
                       TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CTriEndpoint(ConfigP, PoolP, TopicLoggerP, MainLoggerP),
      m_TxQueueLimit(CTriHandler::DefaultTxQueueLimit)
{
    CTriTaskLock Lock;
    if (Lock.TaskP()) Lock.TaskP()->ClientInc(ConfigP);
}

CTriClient::~CTriClient()
{
    CTriTaskLock Lock;
    if (Lock.TaskP()) Lock.TaskP()->ClientDec(ConfigP());
}

uint32_t CTriClient::Connect(const TriConnectUri* UriP, const char* AcctIDP, const char* AcctPWP)
{
    // Changed only while disconnected: a connect in progress keeps what it started with.
    if (State() != TriClientState_Disconnected) return Connect();
    if (UriP) m_Uri = *UriP;
    SetHost(m_Uri.Host);
    SetAccount(AcctIDP, AcctPWP);
    return Connect();
}

uint32_t CTriClient::Connect()
{
    uint32_t Found = TriClientState_Disconnected;
    if (m_State.compare_exchange_strong(Found, TriClientState_Connecting)) {
        if (Post(NewCmd<CCmd_Connect>(this)) != 0) {
            m_State.store(TriClientState_Disconnected);
            return TriRc::Stopped;
        }
        return 0;
    }
    switch (Found) {
    case TriClientState_Connecting:
        return TriRc::BusyConnecting;
    case TriClientState_Connected:
        return TriRc::AlreadyConnected;
    case TriClientState_Disconnecting:
        return TriRc::BusyDisconnecting;
    default:
        QMF_ASSERT(!"TriClientState valid");
        return TriRc::InternalError;
    }
}

uint32_t CTriClient::Disconnect()
{
    uint32_t Found = TriClientState_Connected;
    if (m_State.compare_exchange_strong(Found, TriClientState_Disconnecting)) {
        if (Post(NewCmd<CCmd_Disconnect>(this)) != 0) {
            m_State.store(TriClientState_Disconnected);
            return TriRc::Stopped;
        }
        return 0;
    }
    switch (Found) {
    case TriClientState_Disconnected:
        return TriRc::AlreadyDisconnected;
    case TriClientState_Connecting:
        return TriRc::BusyConnecting;
    case TriClientState_Disconnecting:
        return TriRc::BusyDisconnecting;
    default:
        QMF_ASSERT(!"TriClientState valid");
        return TriRc::InternalError;
    }
}

uint32_t CTriClient::PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    return Post(NewCmd<CCmd_Post>(this, PduP, RspP));
}

TQmfRef<CTriPdu> CTriClient::XactReq(TQmfRef<CTriPdu> PduP, uint32_t* ResultP, const char* NameP)
{
    TQmfRef<CTriPdu> RspP;
    TQmfRef<CTriEventPool> EventsP;
    {
        CTriTaskLock Lock;
        if (!Lock.TaskP()) {
            *ResultP = TriRc::Stopped;
            return RspP;
        }
        if (Lock.TaskP()->InMyThread()) {
            *ResultP = TriRc::Deadlock;
            return RspP;
        }
        EventsP = Lock.TaskP()->EventPoolP();
    }
    CTriWaitEvent* EventP = EventsP->Get();
    uint32_t Result = QmfRc::UnexpectedError;
    const auto Start = std::chrono::steady_clock::now();
    {
        CXactRsp Receiver(this, EventP, &Result, &RspP, NameP);
        // A command the task refuses ends the receiver at once, so the wait always ends.
        Post(NewCmd<CCmd_Post>(this, PduP, &Receiver));
        EventP->Wait(m_XactUsec.load(std::memory_order_relaxed));
    }
    EventsP->Put(EventP);
    NoteXactTime(std::chrono::steady_clock::now() - Start);
    *ResultP = Result;
    return RspP;
}

TriClientStats CTriClient::Stats() const
{
    TriClientStats S;
    StatsCounters().Fill(&S);
    S.State = State();
    return S;
}

uint32_t CTriClient::StatsInterval(uint32_t Seconds)
{
    if (m_StatsInterval.exchange(Seconds, std::memory_order_relaxed) == Seconds) return 0;
    // The next tick carries the number CurrentTime(): the Seconds-th from now is one less than
    // CurrentTime() + Seconds. Counted from the call, not from when the task takes it up.
    const uint32_t First = Tri_CurrentTime() + Seconds - 1;
    const CTriTask* TaskP = Tri_TaskP();
    if (TaskP && TaskP->InMyThread()) {
        _ArmStats(Seconds, First);
        return 0;
    }
    return Post(NewCmd<CCmd_ArmStats>(this, Seconds, First));
}

// A change that a later one has overtaken leaves the timer to that one's command.
void CTriClient::_ArmStats(uint32_t Seconds, uint32_t First)
{
    m_StatsTimer.CancelTimer();
    CTriTask* TaskP = Tri_TaskP();
    if (Seconds != 0 && Seconds == StatsInterval() && TaskP)
        TaskP->ScheduleMit(&m_StatsTimer, First);
}

// The handler may change the interval itself; then the timer is set as the change says.
void CTriClient::CStatsTimer::HandleTimeout(uint32_t Tick)
{
    m_Client.Notify_Stats(m_Client.Stats());
    const uint32_t Seconds = m_Client.StatsInterval();
    if (Seconds != 0 && !IsScheduled()) Tri_TaskP()->ScheduleMit(this, Tick + Seconds);
}

// Each request moves the average an eighth of the way to its own time.
void CTriClient::NoteXactTime(std::chrono::steady_clock::duration Took)
{
    const auto Usec = std::chrono::duration_cast<std::chrono::microseconds>(Took).count();
    const uint32_t Now = uint32_t(std::clamp<int64_t>(Usec, 1, INT32_MAX));
    const uint32_t Avg = m_XactUsec.load(std::memory_order_relaxed);
    m_XactUsec.store(Avg == 0 ? Now : uint32_t((uint64_t(Avg) * 7 + Now) / 8),
                     std::memory_order_relaxed);
}

void CTriClient::_PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    if (State() != TriClientState_Connected) {
        if (RspP) {
            PduP->LogOb(this);
            RspP->ProcResult(CTriPdu::NoSerN, TriRc::NoConnection);
        }
        return;
    }
    SendTransaction(PduP, RspP);
}

void CTriClient::DropHandler(bool Close)
{
    CTriHandler* HandlerP = _HandlerP();
    if (!HandlerP) return;
    HandlerP->Unbind(Close);
}

void CTriClient::_Connect()
{
    QMF_ASSERT(State() == TriClientState_Connecting);
    TQmfRef<CTriClient> KeepP(this);
    ResetSession(TriRc::TransactionLost);
    m_Attempts = 0;
    DropHandler(true);
    _ClearFailReason();
    CTriHandler* HandlerP = NewHandler(false);
    if (m_Uri.Host[0] == '\0') {
        _SetFailReason("no server host given");
        _Notify_ConnectFail(TriRc::NoLoginInfo);
        return;
    }
    const uint32_t Result = HandlerP->Connect(&m_Uri);
    if (Result != 0) _Notify_ConnectFail(Result);
}

CTriHandler* CTriClient::NewHandler(bool Reconnect)
{
    auto* HandlerP = new CTriHandler(TQmfRef<CTriClient>(this), Reconnect);
    HandlerP->TxQueueLimit(TxQueueLimit());
    HandlerP->Bind(static_cast<CTriEndpoint*>(this));
    return HandlerP;
}

uint32_t CTriClient::_Reconnect()
{
    _ClearFailReason(); // each attempt says why it failed
    CTriHandler* HandlerP = NewHandler(true);
    const uint32_t Result = HandlerP->Connect(&m_Uri);
    if (Result != 0) {
        HandlerP->Unbind(true);
        return Result;
    }
    uint32_t Found = TriClientState_Connected;
    m_State.compare_exchange_strong(Found, TriClientState_Connecting);
    return 0;
}

// The session may have ended on its own after the caller asked (that end was reported then).
void CTriClient::_Disconnect()
{
    if (State() != TriClientState_Disconnecting) return;
    TQmfRef<CTriClient> KeepP(this);
    DropHandler(true);
    _ClearFailReason();
    _Notify_Disconnect(0);
}

// A login was accepted: the multicast receiver of the new connection starts and what was held
// goes out.
void CTriClient::LoggedIn(const char* WhatP)
{
    m_Attempts = 0;
    _ClearFailReason();
    m_State.store(TriClientState_Connected);
    _SetMcHandler(new CTriMcHandler(this, m_Uri.Port));
    HoldQ().Flush(this);
    LogEvent('i', "%s", WhatP);
}

void CTriClient::NameFailure(uint32_t Code)
{
    if (*FailReason()) return;
    _SetFailReason("%s:%u: failed with code %08X", m_Uri.HostP(), unsigned(m_Uri.Port), Code);
}

void CTriClient::_Notify_Connect()
{
    TQmfRef<CTriClient> KeepP(this);
    StatsCounters().Add(StatsCounters().Connects);
    LoggedIn("Connect");
    Notify_Connect();
}

void CTriClient::_Notify_Reconnect()
{
    TQmfRef<CTriClient> KeepP(this);
    StatsCounters().Add(StatsCounters().Reconnects);
    LoggedIn("Reconnect");
    Notify_Reconnect();
}

void CTriClient::_Notify_ConnectFail(uint32_t FailCode)
{
    TQmfRef<CTriClient> KeepP(this);
    DropHandler(true);
    m_State.store(TriClientState_Disconnected);
    NameFailure(FailCode);
    LogEvent('w', "Connect failure (%08x): %s", FailCode, FailReason());
    Notify_ConnectFail(FailCode);
}

void CTriClient::EndSession()
{
    RspWheelP()->AbortAll(TriRc::SessionEnded);
    ResetSession(TriRc::SessionEnded);
    m_Attempts = 0;
    m_State.store(TriClientState_Disconnected);
}

void CTriClient::_Notify_Disconnect(uint32_t FailCode)
{
    TQmfRef<CTriClient> KeepP(this);
    DropHandler(false);
    CloseMcHandler();
    // A break while the caller asks to disconnect ends the session instead of resuming it.
    if (FailCode == TriRc::TransportFailure && m_Attempts < ConfigP()->ReconnectAttempts &&
        State() == TriClientState_Connected) {
        ++m_Attempts;
        if (_Reconnect() == 0) {
            StatsCounters().Add(StatsCounters().Breaks);
            LogEvent('i', "Break");
            Notify_Break();
            return;
        }
    }
    EndSession();
    if (FailCode != 0) NameFailure(FailCode);
    LogEvent('i', "Disconnect (%08x)", FailCode);
    Notify_Disconnect(FailCode);
}

// Pending transactions stay pending across the attempts; when the session is given up they end
// with SessionEnded rather than waiting for time-outs they may not have.
void CTriClient::_Notify_ReconnectFail(uint32_t FailCode)
{
    TQmfRef<CTriClient> KeepP(this);
    DropHandler(false);
    if (m_Attempts >= ConfigP()->ReconnectAttempts || FailCode == TriRc::Stopped) {
        EndSession();
        NameFailure(FailCode);
        LogEvent('w', "Disconnect (%08X): %s", TriRc::TransportFailure, FailReason());
        Notify_Disconnect(FailCode);
        return;
    }
    ++m_Attempts;
    if (_Reconnect() != 0) {
        EndSession();
        NameFailure(TriRc::TransportFailure);
        LogEvent('w', "Disconnect (%08x): %s", TriRc::TransportFailure, FailReason());
        Notify_Disconnect(TriRc::TransportFailure);
    }
}

void CTriClient::_Notify_DisconnectFail(uint32_t FailCode)
{
    NameFailure(FailCode);
    LogEvent('w', "Disconnect Failure (%08x): %s", FailCode, FailReason());
    Notify_DisconnectFail(FailCode);
}
