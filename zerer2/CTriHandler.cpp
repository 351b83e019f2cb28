// The connection handler: construction, the client connect and its timers, the TLS handshake,
// transmission with write wakeups, failures and teardown.
#include "ZerER/CTriHandler.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriConnector.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriSock.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriEnvelopes.h"
#include "ZerER/TriStart.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs one connection from connect or accept through TLS handshake and login to its teardown,
// driven by reactor events and timers on the transport task. A client goes from Connect through
// ConnectReady to TransportUp, a server starts at Accepted; both meet in StartLogin. Output passes
// through Tx and AfterTx, which also decide when write readiness is needed. Failures come together
// in HandleFailure, which informs the endpoint and ends in InitiateClose; the object itself is
// deleted later by the task, so callers further up the stack can still return through it.
CTriHandler* g_LiveHeadP = nullptr;
uint32_t g_LiveCount = 0;

const char* const ReactorRefusedLine = "Connection refused: the reactor cannot watch its handle";

} // namespace

// Takes over the accepted stream, which the destructor deletes. The peer's name is fetched now
// because log lines need it until an endpoint is bound.
CTriHandler::CTriHandler(TQmfRef<CTriPortService> ServiceP, CTriSock* StreamP,
                         uint32_t LoginTimeoutMs)
    : m_Type(Handler_Server), m_StreamP(StreamP), m_ServiceP(ServiceP),
      m_ConnectState(ConnectState_AwaitLogin), m_LoginTimeoutMs(LoginTimeoutMs)
{
    Init();
    if (m_StreamP) m_StreamP->GetPeerName(m_PeerName, sizeof m_PeerName);
}

CTriHandler::CTriHandler(TQmfRef<CTriClient> ClientP, bool Reconnect)
    : m_Type(Reconnect ? Handler_ClientResume : Handler_Client),
      m_EndpointP(static_cast<CTriEndpoint*>(ClientP.Get())), m_ConnectState(ConnectState_Created)
{
    Init();
}

void CTriHandler::Init()
{
    m_TaskP = Tri_TaskP();
    // The list of live handlers has no lock; creating handlers on the task thread only is what
    // keeps it consistent.
    QMF_ASSERT(m_TaskP && m_TaskP->InMyThread());
    m_NextP = g_LiveHeadP;
    if (g_LiveHeadP) g_LiveHeadP->m_PrevP = this;
    g_LiveHeadP = this;
    ++g_LiveCount;
}

CTriHandler::~CTriHandler()
{
    CancelTimer();
    // Covers a handler that is deleted without having gone through InitiateClose, which would
    // otherwise stay in the live list as a dangling pointer.
    if (m_Registered != TriRegister_Closed) Closed();
    delete m_ConnectorP;
    delete m_StreamP;
}

uint32_t CTriHandler::LiveCount()
{
    return g_LiveCount;
}

void CTriHandler::CloseAll(uint32_t Result)
{
    // Closing a client's connection may start another (a reconnect, refused while the task
    // stops); a bounded number of rounds settles it.
    for (int Round = 0; Round < 8 && g_LiveHeadP; ++Round) {
        // Closing one handler can unlink others, so the walk uses a snapshot and looks each
        // pointer up in the live list again before touching it.
        std::vector<CTriHandler*> Live;
        for (CTriHandler* HP = g_LiveHeadP; HP; HP = HP->m_NextP)
            Live.push_back(HP);
        for (CTriHandler* HP : Live) {
            bool Still = false;
            for (CTriHandler* LP = g_LiveHeadP; LP && !Still; LP = LP->m_NextP)
                Still = LP == HP;
            if (!Still) continue;
            if (HP->m_ConnectState != ConnectState_Closing) HP->HandleFailure(Result);
            // Needed for a handler that is already in the Closing state but still linked, as a
            // failed Connect leaves it; after a HandleFailure that closed the handler it does
            // nothing.
            HP->InitiateClose();
        }
    }
}

bool CTriHandler::Alive() const
{
    return m_ReadState != Read_Failed && m_ConnectState != ConnectState_Closing &&
           m_Registered == TriRegister_Registered;
}

ACE_HANDLE CTriHandler::get_handle() const
{
    QMF_ASSERT(m_StreamP != NULL);
    return m_StreamP->GetHandle();
}

int32_t CTriHandler::Rx(void* BufP, uint32_t Len)
{
    if (Len == 0) return 0;
    return m_StreamP->Rx(BufP, Len);
}

void CTriHandler::LogEvent(char Level, const char* FmtP, ...)
{
    char Text[CTriEndpoint::LogLineSize];
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(Text, sizeof Text, FmtP, Args);
    va_end(Args);
    if (m_EndpointP)
        m_EndpointP->LogEvent(Level, "%s", Text);
    else if (m_ServiceP)
        m_ServiceP->LogPeerEvent(Level, Text, m_PeerName);
}

void CTriHandler::Blame(const char* FmtP, ...)
{
    // The first reason is kept: later failures are often only consequences of it. A server
    // connection has no caller waiting for a reason.
    if (m_Blamed || m_Type == Handler_Server || !m_EndpointP) return;
    m_Blamed = true;
    char Text[CTriEndpoint::ReasonSize];
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(Text, sizeof Text, FmtP, Args);
    va_end(Args);
    m_EndpointP->_SetFailReason("%s: %s", m_Target, Text);
}

const char* CTriHandler::StreamFailureText() const
{
    return m_StreamP && *m_StreamP->FailureText() ? m_StreamP->FailureText() : "connection lost";
}

long CTriHandler::StartTimer(const void* ArgP, uint32_t DeltaMs, uint32_t IntervalMs)
{
    return m_TaskP->ScheduleTimer(this, ArgP, DeltaMs, IntervalMs);
}

// The connect poll and the login time-out share m_ConnectTimerID, as they do not run at the same
// time. An id of -1 means no timer, so repeated calls are harmless.
void CTriHandler::CancelTimer()
{
    if (m_ConnectTimerID != -1) m_TaskP->CancelTimer(m_ConnectTimerID);
    m_ConnectTimerID = -1;
    if (m_ResumeTimerID != -1) m_TaskP->CancelTimer(m_ResumeTimerID);
    m_ResumeTimerID = -1;
}

// The timer counts the connect time-out down; the outcome of the connect comes from the reactor
// (ConnectReady).
uint32_t CTriHandler::Connect(const TriConnectUri* UriP)
{
    QMF_ASSERT(m_Type != Handler_Server && m_ConnectState == ConnectState_Created);
    std::snprintf(m_Target, sizeof m_Target, "%s:%u", UriP->HostP(), unsigned(UriP->Port));
    const uint32_t Result = CTriConnector::Create(*UriP, &m_StreamP, &m_ConnectorP);
    if (Result != 0) return Result;
    m_ConnectTimerID = StartTimer(&TimerConnectPoll, ConnectPollMs, ConnectPollMs);
    if (m_ConnectTimerID == -1) return TriRc::Stopped;
    // Rounds up to whole polls: if the poll were 100 ms, a time-out of 250 ms would give (250 +
    // 99) / 100 = 3 ticks.
    m_ConnectTicks = (m_EndpointP->ConfigP()->ConnectTimeoutMs + ConnectPollMs - 1) / ConnectPollMs;
    // handle_timeout decrements before it compares with 0, so the count must start at 1 or more.
    if (m_ConnectTicks == 0) m_ConnectTicks = 1;
    m_LoginTimeoutMs = m_EndpointP->ConfigP()->LoginTimeoutMs;
    m_ConnectState = ConnectState_Connecting;
    if (m_ConnectorP->Connect()) {
        if (WatchConnect()) return 0;
        LogEvent('w', "%s", ReactorRefusedLine);
    } else if (Resuming()) {
        // The poll timer keeps running and its first firing finds the connector failed.
        return 0; // counted at the timer's first firing, see ConnectReady
    } else {
        LogEvent('w', "Connect failed: %s", m_ConnectorP->FailureText());
        Blame("%s", m_ConnectorP->FailureText());
    }
    CancelTimer();
    // The caller learns of this failure from the return code; the endpoint is not notified from
    // here.
    m_ConnectState = ConnectState_Closing;
    return TriRc::TransportFailure;
}

bool CTriHandler::WatchConnect()
{
    m_ConnectWatched = m_TaskP->RegisterHandler(this, ACE_Event_Handler::CONNECT_MASK);
    return m_ConnectWatched;
}

void CTriHandler::UnwatchConnect()
{
    // The flag is tested because the handle may not be registered, for instance after the reactor
    // refused it.
    if (m_ConnectWatched) m_TaskP->RemoveHandler(this, ACE_Event_Handler::CONNECT_MASK);
    m_ConnectWatched = false;
}

// The connecting handle turned writable: the connect succeeded or failed. The handle leaves the
// reactor before the connector looks, since a connector that finds the connect failed closes
// it. A reconnect's failure waits for the timer's next firing, so that a session's attempts
// against a refusing server stay a connect poll apart.
void CTriHandler::ConnectReady()
{
    UnwatchConnect();
    if (m_ConnectorP->Complete(true)) {
        // The connect timer still runs at this point; TransportUp cancels it and frees its id for
        // the login time-out.
        TransportUp();
    } else if (!m_ConnectorP->Failed()) {
        WatchConnect(); // not yet after all; the time-out ends one it can no longer watch
    } else if (!Resuming()) {
        LogEvent('w', "Connect failed: %s", m_ConnectorP->FailureText());
        Blame("%s", m_ConnectorP->FailureText());
        Client_HandleFailure(TriRc::TransportFailure);
    }
}

// Can be called again: a registered handler reports true, and one that is being removed or is
// closed is not registered anew.
bool CTriHandler::Register()
{
    if (m_Registered != TriRegister_None) return m_Registered == TriRegister_Registered;
    if (!m_TaskP->RegisterHandler(this, ACE_Event_Handler::READ_MASK)) return false;
    m_Registered = TriRegister_Registered;
    return true;
}

void CTriHandler::Accepted()
{
    QMF_ASSERT(m_Type == Handler_Server);
    if (!Register()) {
        LogEvent('w', "%s", ReactorRefusedLine);
        InitiateClose();
        return;
    }
    StartLogin();
}

void CTriHandler::TransportUp()
{
    CancelTimer();
    if (!Register()) {
        LogEvent('w', "%s", ReactorRefusedLine);
        Blame("%s", ReactorRefusedLine);
        Client_HandleFailure(TriRc::TransportFailure);
        return;
    }
    m_TaskP->KickEntropy();
    // Set before the handshake starts, although no login has gone out yet: a handshake failure or
    // time-out is then reported to the endpoint as a failed login.
    m_ConnectState = ConnectState_LoginSent;
    StartLogin();
}

// The login time-out starts with the TLS handshake (plain streams complete it at once).
void CTriHandler::StartLogin()
{
    // A login time-out of 0 means no limit, and no timer is started.
    if (m_LoginTimeoutMs != 0) m_ConnectTimerID = StartTimer(&TimerLogin, m_LoginTimeoutMs, 0);
    m_Handshaking = true;
    StepHandshake();
}

void CTriHandler::StepHandshake()
{
    switch (m_StreamP->Handshake()) {
    case TriHandshake::Done:
        // Cleared before the write interest is computed, so that a wakeup the handshake asked for
        // is given back.
        m_Handshaking = false;
        UpdateWriteInterest();
        LoginReady();
        return;
    case TriHandshake::InProgress:
        UpdateWriteInterest();
        return;
    case TriHandshake::Failed:
        LogEvent('w', "TLS handshake failed: %s", m_StreamP->FailureText());
        Blame("%s", m_StreamP->FailureText());
        HandleFailure(TriRc::SecureChannelFailure);
        return;
    }
}

// The stream is ready for the login: a client sends it; a server reads what already came.
void CTriHandler::LoginReady()
{
    if (m_Type != Handler_Server) {
        TxEnvI();
        return;
    }
    // Input that the stream already holds may raise no further read event, so it is read here
    // without waiting for the reactor.
    if (m_StreamP->RxPending()) ReadInput();
}

int CTriHandler::handle_timeout(const ACE_Time_Value&, const void* ArgP)
{
    // The address of a timer's marker tells the timers apart. This one continues reading later,
    // unless the connection failed in the meantime.
    if (ArgP == &TimerResume) {
        m_ResumeTimerID = -1;
        if (Alive()) ReadInput();
        return 0;
    }
    QMF_ASSERT(m_ConnectTimerID != -1);
    // Clearing the id keeps a later CancelTimer from cancelling a timer that has already fired.
    // The connect poll repeats and so keeps its id.
    if (ArgP == &TimerLogin) m_ConnectTimerID = -1; // one-shot: its id is spent
    switch (m_ConnectState) {
    case ConnectState_Connecting:
        if (m_ConnectorP->Failed()) {
            // Refused or unreachable: no need to wait out the connect time-out.
            LogEvent('w', "Connect failed: %s", m_ConnectorP->FailureText());
            Blame("%s", m_ConnectorP->FailureText());
            Client_HandleFailure(TriRc::TransportFailure);
        } else if (--m_ConnectTicks == 0) {
            m_TaskP->KickEntropy();
            // The reason is recorded before FailLogin, so that the endpoint already has it when it
            // is notified.
            Blame("no answer to the connect within %u ms",
                  unsigned(m_EndpointP->ConfigP()->ConnectTimeoutMs));
            // A first connect reports the time-out as such, while a reconnect reports a transport
            // failure. FailLogin also stops the repeating poll timer.
            FailLogin(TriRc::ConnectionTimeout, TriRc::TransportFailure);
        }
        break;
    case ConnectState_LoginSent:
        Blame(m_Handshaking ? "TLS handshake not completed within %u ms"
                            : "no answer to the login within %u ms",
              unsigned(m_LoginTimeoutMs));
        FailLogin(TriRc::HandshakeTimeout, TriRc::TransportFailure);
        break;
    case ConnectState_AwaitLogin:
        // A server connection without a login has no session to report to, so it is logged and
        // closed.
        CancelTimer();
        LogEvent('w', "No login in time");
        InitiateClose();
        break;
    default:
        CancelTimer();
        break;
    }
    return 0;
}

void CTriHandler::Bind(TQmfRef<CTriEndpoint> EndpointP)
{
    m_EndpointP = EndpointP;
    if (m_EndpointP) m_EndpointP->_BindHandler(this);
}

void CTriHandler::Unbind(bool Delete)
{
    // Holds the endpoint while it drops this handler, since m_EndpointP may be the last reference.
    // With m_EndpointP cleared, InitiateClose does not call _DropHandler a second time.
    TQmfRef<CTriEndpoint> OldP = m_EndpointP;
    if (OldP) OldP->_DropHandler(this);
    m_EndpointP = static_cast<CTriEndpoint*>(nullptr);
    if (Delete) InitiateClose();
}

void CTriHandler::Tx(TQmfRef<CTriPdu> PduP)
{
    Tx(CTriTxCell::New(PduP));
}

void CTriHandler::Tx(TQmfRef<CTriTxCell> CellP)
{
    // A closing connection drops the cell without a report. The >= comparison relies on the order
    // of the registration states.
    if (m_ConnectState == ConnectState_Closing || m_Registered >= TriRegister_Removing) return;
    if (TxFull()) {
        LogEvent('w', "Transmit queue full (%llu bytes waiting, limit %u): the peer does not read",
                 static_cast<unsigned long long>(m_StreamP->WaitingBytes()), m_TxLimit);
        HandleFailure(TriRc::RemoteCongestion);
        return;
    }
    AfterTx(m_StreamP->Tx(CellP));
}

bool CTriHandler::TxFull() const
{
    // The limit is tested before a cell is added, so the last one accepted may exceed it: with a
    // limit of 1000 and 999 bytes waiting, a 500-byte cell still goes in and the next one fails
    // the connection. A limit of 0 turns the check off.
    return m_TxLimit != 0 && m_StreamP && m_StreamP->WaitingBytes() >= m_TxLimit;
}

void CTriHandler::RunTxQueue()
{
    AfterTx(m_StreamP->ProcQ());
}

void CTriHandler::AfterTx(uint32_t Result)
{
    if (m_EndpointP) {
        CTriStatsCounters& Stats = m_EndpointP->StatsCounters();
        // The stream's count is a running total, so only the growth is added: with 300 bytes
        // counted before and 450 now, 150 are added.
        Stats.Add(Stats.BytesOut, m_StreamP->BytesOut() - m_BytesOutCounted);
    }
    // Updated without an endpoint too, so that bytes sent before Bind are not charged to the
    // endpoint bound later.
    m_BytesOutCounted = m_StreamP->BytesOut();
    if (Result == CTriSock::OpFailed) {
        Blame("send failed: %s", StreamFailureText());
        HandleFailure(TriRc::TransportFailure);
        return;
    }
    m_TxBlocked = Result == CTriSock::OpWouldBlock;
    // A TLS stream may have to read before it can send again. Write readiness would not help then
    // and, on a writable handle, would only keep firing.
    m_TxWaitsRead = m_TxBlocked && m_StreamP->Wants() == TriIoWait::Read;
    UpdateWriteInterest();
    // Everything queued has gone out, so a failure postponed by FailWhenSent takes effect now.
    if (!m_TxBlocked && m_FailWhenSent != 0) HandleFailure(m_FailWhenSent);
}

// Write readiness is asked for once while something waits for it and given back as soon as
// nothing does.
void CTriHandler::UpdateWriteInterest()
{
    if (m_Registered != TriRegister_Registered) return;
    // Three things can wait for write readiness: queued output, a read that first has to write,
    // and the handshake. Each counts only while the stream really waits for writing.
    const bool Need = (m_TxBlocked && !m_TxWaitsRead) || m_RxWantsWrite ||
                      (m_Handshaking && m_StreamP->Wants() == TriIoWait::Write);
    if (Need && !m_WakeupPending) {
        // The flag is set only if the task accepted the request, so the next call tries again
        // after a refusal.
        if (m_TaskP->ScheduleWakeup(this, ACE_Event_Handler::WRITE_MASK)) m_WakeupPending = true;
    } else if (!Need && m_WakeupPending) {
        m_WakeupPending = false;
        m_TaskP->CancelWakeup(this, ACE_Event_Handler::WRITE_MASK);
    }
}

int CTriHandler::handle_output(ACE_HANDLE)
{
    // While a connect is being watched, writability means its outcome is known; nothing can be
    // sent yet.
    if (m_ConnectWatched) {
        ConnectReady();
        return 0;
    }
    if (m_Registered != TriRegister_Registered) return 0;
    if (m_Handshaking) {
        StepHandshake();
        return 0;
    }
    if (m_RxWantsWrite) {
        // Cleared before reading, so that the old wait does not count when the write interest is
        // computed again.
        m_RxWantsWrite = false;
        ReadInput();
        // ReadInput may have closed the connection, and the transmit queue must not be touched
        // then.
        if (m_Registered != TriRegister_Registered) return 0;
    }
    if (m_TxBlocked && !m_TxWaitsRead) {
        RunTxQueue();
        return 0;
    }
    // Nothing is left to write, so the wakeup is given back; otherwise a writable handle would
    // keep calling here.
    UpdateWriteInterest();
    return 0;
}

void CTriHandler::TxRaw(const void* DataP, uint32_t Len)
{
    // The data must fit into a cell's envelope area, as it is copied there; the caller's buffer is
    // free again on return.
    QMF_ASSERT(Len <= CTriTxCell::EnvelopeSize);
    TQmfRef<CTriTxCell> CellP = CTriTxCell::New(Len);
    std::memcpy(CellP->EnvP(), DataP, Len);
    Tx(CellP);
}

void CTriHandler::FailWhenSent(uint32_t Result)
{
    m_FailWhenSent = Result;
    // With output still blocked, the failure waits until AfterTx finds the queue empty; this lets
    // a last envelope reach the stream before the connection closes.
    if (!m_TxBlocked) HandleFailure(Result);
}

namespace {

template <typename Env> void FillHead(Env& E, const TriConfig* ConfigP)
{
    E.Tag[0] = ConfigP->Tag[0];
    E.Tag[1] = ConfigP->Tag[1];
    E.Version = ConfigP->Version;
}

// The envelope in wire order in a cell of its own; the record, which may hold a password, is
// cleared.
template <typename Env> TQmfRef<CTriTxCell> EnvelopeCell(Env& E)
{
    // Converts the record in place and then clears it, so the caller must not use E after this
    // function. explicit_bzero is not optimized away as a plain memset of a dying variable can be.
    E.ToXdr();
    TQmfRef<CTriTxCell> CellP = CTriTxCell::New(uint32_t(sizeof E));
    std::memcpy(CellP->EnvP(), &E, sizeof E);
    explicit_bzero(&E, sizeof E);
    return CellP;
}

} // namespace

void CTriHandler::TxEnvI()
{
    const TriConfig* ConfigP = m_EndpointP->ConfigP();
    // Resuming names the old session and how far this side has received, so that the session can
    // be taken up again; a first login has neither to offer.
    if (Resuming()) {
        TriEnv_I1 E;
        FillHead(E, ConfigP);
        TriEnvSetText(E.AccountId, m_EndpointP->AcctIDP());
        TriEnvSetText(E.Password, m_EndpointP->AcctPWP());
        E.SessionId = m_EndpointP->SessionID();
        E.MaxPend = ConfigP->MaxPending;
        // Both marks describe what this side received: LastTxSerN carries the last request
        // received, LastRxSerN the last response.
        E.LastTxSerN = m_EndpointP->_LastRxReqSerN();
        E.LastRxSerN = m_EndpointP->_LastRxRspSerN();
        LogEvent('i', "-> EnvI1");
        Tx(EnvelopeCell(E));
        return;
    }
    TriEnv_I0 E;
    FillHead(E, ConfigP);
    E.MaxPend = ConfigP->MaxPending;
    TriEnvSetText(E.AccountId, m_EndpointP->AcctIDP());
    TriEnvSetText(E.Password, m_EndpointP->AcctPWP());
    LogEvent('i', "-> EnvI0");
    Tx(EnvelopeCell(E));
}

void CTriHandler::TxEnvA()
{
    const TriConfig* ConfigP = m_EndpointP->ConfigP();
    TriEnv_A E;
    FillHead(E, ConfigP);
    E.SessionId = m_EndpointP->SessionID();
    E.MaxPend = ConfigP->MaxPending;
    E.LastTxSerN = m_EndpointP->_LastRxReqSerN();
    E.LastRxSerN = m_EndpointP->_LastRxRspSerN();
    LogEvent('i', "-> EnvA");
    Tx(EnvelopeCell(E));
}

void CTriHandler::TxEnvR(uint32_t Result)
{
    TriEnv_R E;
    E.Result = Result;
    LogEvent('i', "-> EnvR (%08X)", Result);
    Tx(EnvelopeCell(E));
}

void CTriHandler::HandleFailure(uint32_t Result)
{
    // Closing can itself run into failures; once removal has begun they are ignored, so the
    // teardown does not start again.
    if (m_Registered >= TriRegister_Removing) return;
    LogEvent('w', "Session failure (%08X)", Result);
    if (m_Type == Handler_Server)
        Server_HandleFailure(Result);
    else
        Client_HandleFailure(Result);
}

void CTriHandler::Client_HandleFailure(uint32_t Result)
{
    // The notifications below may make the endpoint let go of this handler and clear m_EndpointP;
    // this reference keeps the endpoint until they return.
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    // From here on Alive returns false, so a resume timer that still fires does not read again.
    m_ReadState = Read_Failed;
    if (!KeepP) {
        InitiateClose();
        return;
    }
    switch (m_ConnectState) {
    case ConnectState_Connecting:
    case ConnectState_LoginSent:
        // The failure code is the same for a connect and a reconnect here; only the time-outs in
        // handle_timeout tell the two apart.
        FailLogin(Result, Result);
        break;
    case ConnectState_LoggedIn:
        // Set before the notification: a failure raised from within it takes the default branch
        // and does not report the disconnect twice.
        m_ConnectState = ConnectState_Closing;
        KeepP->_Notify_Disconnect(Result);
        InitiateClose();
        break;
    default:
        InitiateClose();
        break;
    }
}

void CTriHandler::Server_HandleFailure(uint32_t Result)
{
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    m_ReadState = Read_Failed;
    // Before the login the endpoint knows of no session, so there is no disconnect to report and
    // the connection just closes.
    if (m_ConnectState == ConnectState_LoggedIn) {
        m_ConnectState = ConnectState_Closing;
        if (KeepP) KeepP->_Notify_Disconnect(Result);
    }
    InitiateClose();
}

// A client's connect or re-establishment did not reach a session: the endpoint hears of it
// with ConnectResult or ReconnectResult, and the connection goes.
void CTriHandler::FailLogin(uint32_t ConnectResult, uint32_t ReconnectResult)
{
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    // Changed before the endpoint is told, so that calls it makes back into this handler find it
    // closing, and Tx sends nothing more.
    m_ConnectState = ConnectState_Closing;
    CancelTimer();
    if (KeepP) {
        if (Resuming())
            KeepP->_Notify_ReconnectFail(ReconnectResult);
        else
            KeepP->_Notify_ConnectFail(ConnectResult);
    }
    InitiateClose();
}

void CTriHandler::InitiateClose()
{
    // Makes repeated calls harmless: the handler is unlinked and handed over for deletion only
    // once.
    if (m_Registered == TriRegister_Removing || m_Registered == TriRegister_Closed) return;
    m_ConnectState = ConnectState_Closing;
    if (m_EndpointP) m_EndpointP->_DropHandler(this);
    CancelTimer();
    UnwatchConnect();
    if (m_Registered == TriRegister_Registered) {
        if (m_WakeupPending) {
            m_WakeupPending = false;
            m_TaskP->CancelWakeup(this, ACE_Event_Handler::WRITE_MASK);
        }
        // Set before the handler is removed, so that Tx, HandleFailure and InitiateClose return at
        // once if they are called during the removal.
        m_Registered = TriRegister_Removing;
        m_TaskP->RemoveHandler(this, ACE_Event_Handler::ALL_EVENTS_MASK);
    }
    Closed();
    // Deletion is left to the task because this method is often reached from the handler's own
    // callbacks, which still use the object after it returns.
    m_TaskP->DeleteLater(this);
}

// Reached only when the reactor itself drops the handler (it closes while the handler is
// still registered): the handler goes as if closed.
int CTriHandler::handle_close(ACE_HANDLE, ACE_Reactor_Mask)
{
    if (m_Registered == TriRegister_Closed) return 0;
    // The reactor is letting go of the handle itself, so the flag is only cleared and nothing is
    // removed from the reactor here.
    m_ConnectWatched = false;
    m_Registered = TriRegister_Removing;
    m_ConnectState = ConnectState_Closing;
    if (m_EndpointP) m_EndpointP->_DropHandler(this);
    CancelTimer();
    Closed();
    m_TaskP->DeleteLater(this);
    return 0;
}

// Leaves the list of live handlers; from here on the handler only waits for its deletion.
void CTriHandler::Closed()
{
    m_Registered = TriRegister_Closed;
    // An unlinked handler has no predecessor and is not the head either. Without this test a
    // second call would overwrite the head and count down twice.
    if (!m_PrevP && g_LiveHeadP != this) return; // not linked
    if (m_PrevP)
        m_PrevP->m_NextP = m_NextP;
    else
        g_LiveHeadP = m_NextP;
    if (m_NextP) m_NextP->m_PrevP = m_PrevP;
    m_PrevP = m_NextP = nullptr;
    --g_LiveCount;
}
