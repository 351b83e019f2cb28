// Server sessions: sending while active, break and hold, resumption, the end of a session.
#include "ZerER/CTriServer.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriProtocolService.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/CTriEndpointCmds.h"

#include <new>

// Runs a server session through its states: active, broken while it waits for the client to
// return, and ended. Requests go out only while it is active. A lost transport may lead to a timed
// hold, which a reconnect cancels and an expiry turns into the final disconnect; other causes end
// the session at once. The timer object deletes itself after either callback, and here a local
// reference keeps the session alive until the handler is done.
void CTriServerTimeout::HandleTimeout(uint32_t)
{
    TQmfRef<CTriServer> ServerP = m_ServerP;
    ServerP->_HoldExpired();
    delete this;
}

void CTriServerTimeout::HandleCancel()
{
    m_ServerP->_HoldCancelled();
    delete this;
}

CTriServer::CTriServer(const char* AcctIDP, const char* AcctPWP, const char* PeerP,
                       uint32_t SessionID, const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP,
                       TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CTriEndpoint(ConfigP, PoolP, TopicLoggerP, MainLoggerP)
{
    SetAccount(AcctIDP, AcctPWP);
    SetHost(PeerP);
    CTriEndpoint::SessionID(SessionID);
}

CTriServer::~CTriServer()
{
    CancelHold();
}

uint32_t CTriServer::PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    return Post(NewCmd<CCmd_Post>(this, PduP, RspP));
}

void CTriServer::_PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    if (m_ServerState != TriServerState_Active) {
        // A request made outside the active state fails at once, and its receiver is told with
        // NoSerN because no number was assigned. Without a receiver the PDU is dropped silently.
        if (RspP) {
            PduP->LogOb(this);
            RspP->ProcResult(CTriPdu::NoSerN, TriRc::NoConnection);
        }
        return;
    }
    SendTransaction(PduP, RspP);
}

void CTriServer::CancelHold()
{
    // The member is cleared before the delete, so anything that runs during destruction finds no
    // hold timer to delete again.
    CTriServerTimeout* HoldP = m_HoldP;
    m_HoldP = nullptr;
    delete HoldP;
}

void CTriServer::_HoldExpired()
{
    // Without this, the CancelHold inside _Notify_Disconnect would delete the timer whose callback
    // is still running.
    m_HoldP = nullptr; // the timer deletes itself once this returns
    _Notify_Disconnect(TriRc::ReconnectTimeout);
}

void CTriServer::_Notify_Disconnect(uint32_t Result)
{
    if (m_ServerState == TriServerState_Ended) return;
    // RemoveServer below may drop the last other reference, and the session is still used after
    // it.
    TQmfRef<CTriServer> KeepP(this);
    CancelHold();
    if (CTriHandler* HandlerP = _HandlerP()) HandlerP->Unbind(false);
    const uint32_t HoldMs = ConfigP()->BreakHoldMs;
    // The hold is timed in whole seconds, so anything below 1000 ms would round down to none and
    // ends the session instead; 2500 ms gives 2 seconds. A session that breaks returns before
    // AbortAll, leaving its open transactions pending.
    if (Result == TriRc::TransportFailure && HoldMs >= 1000 && !m_Closed &&
        m_ServerState == TriServerState_Active) {
        m_ServerState = TriServerState_Broken;
        _Notify_Break();
        return;
    }
    RspWheelP()->AbortAll(Result);
    m_ServerState = TriServerState_Ended;
    if (m_ServiceP) m_ServiceP->RemoveServer(this);
    LogEvent('i', "Disconnect (%08x)", Result);
    Notify_Disconnect(Result);
}

void CTriServer::_Notify_Break()
{
    CTriTask* TaskP = Tri_TaskP();
    auto* HoldP = new (std::nothrow) CTriServerTimeout(this);
    if (HoldP && TaskP &&
        TaskP->ScheduleMit(HoldP, TaskP->CurrentTime() + ConfigP()->BreakHoldMs / 1000)) {
        m_HoldP = HoldP;
    } else {
        delete HoldP;
    }
    LogEvent('i', "Break");
    Notify_Break();
}

void CTriServer::_Notify_Reconnect()
{
    CancelHold();
    m_ServerState = TriServerState_Active;
    LogEvent('i', "Reconnect");
    // The state is already Active here, and the held queue is flushed before the application hears
    // of the reconnect.
    HoldQ().Flush(this);
    Notify_Reconnect();
}

void CTriServer::_Stop()
{
    if (m_ServerState == TriServerState_Ended) return;
    TQmfRef<CTriServer> KeepP(this);
    // Set before the handler is unbound, so a transport failure reported from now on can no longer
    // put the session on hold.
    m_Closed = true;
    if (CTriHandler* HandlerP = _HandlerP()) HandlerP->Unbind(true);
    _Notify_Disconnect(TriRc::Stopped);
}

void CTriServer::_Rebind(const char* PeerP)
{
    SetHost(PeerP);
    LogEvent('i', "Rebinding to client '%s'", PeerP);
}
