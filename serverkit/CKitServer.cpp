// The test server kit: the factory, its sessions, scripted answers and faults.
#include "serverkit/CKitServer.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriFraming.h"
#include "ZerER/TriStart.h"

#include <ace/Event_Handler.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t MaxEndedSessions = 256;

// An answer held back for a while on a reactor timer of the task.
class CKitLater : public ACE_Event_Handler
{
public:
    CKitLater(TQmfRef<CTriRspTx> RspP, TQmfRef<CTriPdu> PduP) : m_RspP(RspP), m_PduP(PduP) {}
    int handle_timeout(const ACE_Time_Value&, const void*) override
    {
        m_RspP->Respond(m_PduP);
        delete this;
        return 0;
    }
    // The task ended with the timer still set.
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override
    {
        delete this;
        return 0;
    }

private:
    TQmfRef<CTriRspTx> m_RspP;
    TQmfRef<CTriPdu> m_PduP;
};

} // namespace

CKitSession::CKitSession(CKitServer* KitP, const char* AcctIDP, const char* AcctPWP,
                         const char* PeerP, uint32_t SessionID, const TriConfig* ConfigP)
    : CTriServer(AcctIDP, AcctPWP, PeerP, SessionID, ConfigP, KitP->PoolP(), KitP->LogP(),
                 TQmfRef<CQmfLogSink>()),
      m_KitP(KitP)
{
}

TQmfRef<CTriPdu> CKitSession::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    return m_KitP->Protocol().NewPdu(PoolP(), PduID, PduLen, OdaLen);
}

void CKitSession::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    m_KitP->Record(RspP ? KitEvent::Request : KitEvent::Event);
    m_KitP->Dispatch(*this, PduP, RspP, LocalCongestion);
}

void CKitSession::Notify_Disconnect(uint32_t Result)
{
    m_DisconnectResult = Result;
    m_KitP->Record(KitEvent::Disconnect);
}

void CKitSession::Notify_Break()
{
    m_KitP->Record(KitEvent::Break);
}

void CKitSession::Notify_Reconnect()
{
    m_KitP->Record(KitEvent::Reconnect);
}

void CKitSession::CutNow()
{
    if (CTriHandler* HandlerP = _HandlerP()) HandlerP->HandleFailure(TriRc::TransportFailure);
}

void CKitSession::SendRaw(const std::vector<uint8_t>& Bytes)
{
    if (CTriHandler* HandlerP = _HandlerP())
        HandlerP->TxRaw(Bytes.data(), uint32_t(std::min<size_t>(Bytes.size(), 256)));
}

// A cut frame still counts as sent: the session logs it, and a resumed session sends it again.
void CKitSession::_Tx(TQmfRef<CTriPdu> PduP)
{
    CTriHandler* HandlerP = _HandlerP();
    if (m_CutBytes == 0 || !HandlerP ||
        HandlerP->ConnectState() != CTriHandler::ConnectState_LoggedIn) {
        CTriServer::_Tx(PduP);
        return;
    }
    CTriTask* TaskP = Tri_TaskP();
    const TriTxFrame Frame = TriEncodeTx(*PduP, TaskP->WorkP(), TaskP->WorkSize());
    const uint32_t Cut = std::min({m_CutBytes, Frame.Head.Len - 1, CTriTxCell::EnvelopeSize});
    m_CutBytes = 0;
    HandlerP->TxRaw(Frame.Head.DataP, Cut);
    HandlerP->FailWhenSent(TriRc::TransportFailure);
}

CKitServer::CKitServer(const CKitProtocol& Protocol, TQmfRef<CQmfLogSink> LogP)
    : m_Protocol(Protocol), m_LogP(LogP), m_PoolP(QmfCreateMallocPool(0, false, "Kit"))
{
}

CKitServer::~CKitServer()
{
    Stop();
}

uint32_t CKitServer::Serve(uint16_t Port, TriServerType Type, const char* McAddressP,
                           const char* BindHostP)
{
    TQmfRef<CTriService> ServiceP;
    uint32_t Result = Tri_ServePort(Port, Type, &ServiceP, McAddressP, m_LogP, m_LogP, BindHostP);
    if (Result != 0) return Result;
    Result = ServiceP->ServeProtocol(this, m_Protocol.ConfigP);
    if (Result != 0) {
        ServiceP->Revoke(true);
        return Result;
    }
    m_ServiceP = ServiceP;
    m_Port = static_cast<CTriPortService*>(ServiceP.Get())->Port();
    return 0;
}

void CKitServer::Stop()
{
    if (m_ServiceP) m_ServiceP->Revoke(true);
    m_ServiceP = static_cast<CTriService*>(nullptr);
}

void CKitServer::LoginTimeoutMs(uint32_t Ms)
{
    if (auto* PortP = static_cast<CTriPortService*>(m_ServiceP.Get())) PortP->LoginTimeoutMs(Ms);
}

void CKitServer::OnRequest(RequestFn Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_OnRequest = std::move(Fn);
}

void CKitServer::DefaultAnswer(DefaultFn Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Default = std::move(Fn);
}

void CKitServer::RefuseLogins(uint32_t Code, uint32_t Count)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_RefuseCode = Code;
    m_RefuseCount = Count;
}

void CKitServer::RequirePassword(const char* PasswordP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_CheckPassword = PasswordP != nullptr;
    m_Password = PasswordP ? PasswordP : "";
}

void CKitServer::OnTask(const std::function<void()>& Fn)
{
    Tri_RunOnTask(Fn);
}

void CKitServer::AnswerLater(TQmfRef<CTriRspTx> RspP, TQmfRef<CTriPdu> PduP, uint32_t Ms)
{
    auto* LaterP = new CKitLater(RspP, PduP);
    if (Tri_TaskP()->ScheduleTimer(LaterP, nullptr, Ms, 0) == -1) delete LaterP;
}

std::vector<TQmfRef<CKitSession>> CKitServer::Sessions() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Sessions;
}

TQmfRef<CKitSession> CKitServer::LastSession() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Sessions.empty() ? TQmfRef<CKitSession>() : m_Sessions.back();
}

std::vector<KitEvent> CKitServer::Events() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Events;
}

void CKitServer::Record(KitEvent Event)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    if (Event == KitEvent::Request || Event == KitEvent::Event) {
        ++m_Requests;
        return;
    }
    m_Events.push_back(Event);
}

TQmfRef<CTriServer> CKitServer::MakeServer(const char* AcctIdP, const char* AcctPwP,
                                           const char* PeerP, TriTransportType, uint32_t,
                                           const TriConfig* ConfigP, uint32_t* ResultP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    if (m_RefuseCount != 0) {
        --m_RefuseCount;
        ++m_Refusals;
        *ResultP = m_RefuseCode;
        return TQmfRef<CTriServer>();
    }
    if (m_CheckPassword && m_Password != AcctPwP) {
        ++m_Refusals;
        *ResultP = TriRc::BadAccount;
        return TQmfRef<CTriServer>();
    }
    ++m_Logins;
    TQmfRef<CKitSession> SessionP(
        new CKitSession(this, AcctIdP, AcctPwP, PeerP, m_NextSessionID++, ConfigP));
    // Sessions that ended are kept for inspection, up to a bound.
    size_t Ended = 0;
    for (const auto& S : m_Sessions)
        Ended += S->ServerState() == TriServerState_Ended;
    if (Ended >= MaxEndedSessions) {
        auto It = std::find_if(m_Sessions.begin(), m_Sessions.end(), [](const auto& S) {
            return S->ServerState() == TriServerState_Ended;
        });
        m_Sessions.erase(It);
    }
    m_Sessions.push_back(SessionP);
    return TQmfRef<CTriServer>(SessionP.Get());
}

void CKitServer::Dispatch(CKitSession& Session, TQmfRef<CTriPdu> PduP, CTriRspTx* RspP,
                          bool Congestion)
{
    RequestFn Fn;
    DefaultFn Default;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        Fn = m_OnRequest;
        Default = m_Default;
    }
    TQmfRef<CTriRspTx> HoldP(RspP);
    if (Fn) Fn(Session, PduP, HoldP, Congestion);
    if (RspP && !RspP->Answered() && Default && RspP->RefCount() <= 2) {
        TQmfRef<CTriPdu> AnswerP = Default(Session, *PduP);
        if (AnswerP) RspP->Respond(AnswerP);
    }
}
