// The server kit's factory: serving, logins, receiving, the handler and the record of sessions.
#include "serverkit/CKitServer.h"

#include "Interface/CIfSinkPdu.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/TriStart.h"
#include "serverkit/KitLater.h"

#include <algorithm>
#include <new>

namespace {

// Turns accepted logins into sessions, makes the PDUs those sessions receive and hands requests to
// the embedding program. Serve or ServeOn registers this factory with a port; MakeServer then
// passes a login through its refusal checks before making a session, NewPdu and Dispatch carry the
// session's traffic, and SessionEvent settles its figures when it ends. m_Mutex guards the hooks,
// the refusal settings and the lists of sessions and events. Hooks are copied under it and called
// after its release, so a hook may call back into the server.
constexpr size_t MaxEndedSessions = 256;
// Lifetime of a general response, in transport ticks.
constexpr uint32_t ResponseLifetime = 10;

} // namespace

CKitServer::CKitServer(const CKitProtocol& Protocol, TQmfRef<CQmfLogSink> LogP)
    : CKitServer(Protocol, KitOptions{LogP, {}, {}, {}, {}, true})
{
}

CKitServer::CKitServer(const CKitProtocol& Protocol, KitOptions Options)
    : m_Protocol(Protocol), m_Options(std::move(Options)),
      m_PoolP(m_Options.PoolP ? m_Options.PoolP : QmfCreateMallocPool(0, false, "Kit")),
      m_FaultsP(m_Options.FaultsP ? m_Options.FaultsP : std::make_shared<CKitFaults>()),
      m_SessionIDsP(m_Options.SessionIDsP ? m_Options.SessionIDsP
                                          : std::make_shared<std::atomic<uint32_t>>(1)),
      m_TrashPduP(new CQmfTrashPdu), m_TrashOdaP(new CQmfTrashOda)
{
    // The protocol's own NewPdu function takes precedence, so the table-driven factory is built
    // only when there is none.
    if (!m_Protocol.NewPdu && m_Protocol.PduSetP)
        m_FactoryP = std::make_unique<CIfPduFactory>(*m_Protocol.PduSetP, m_PoolP);
}

CKitServer::~CKitServer()
{
    Stop();
}

uint32_t CKitServer::Serve(uint16_t Port, TriServerType Type, const char* McAddressP,
                           const char* BindHostP)
{
    TQmfRef<CTriService> PortP;
    uint32_t Result = Tri_ServePort(Port, Type, &PortP, McAddressP, LogP(), LogP(), BindHostP);
    if (Result != 0) return Result;
    Result = ServeOn(PortP);
    if (Result != 0) {
        // The port was opened just above and nobody else owns it, so it is closed again here.
        PortP->Revoke(true);
        return Result;
    }
    // Set after ServeOn, which clears the flag because it treats its port as the caller's.
    m_OwnsPort = true;
    return 0;
}

uint32_t CKitServer::ServeOn(TQmfRef<CTriService> PortP)
{
    const uint32_t Result = PortP->ServeProtocol(this, m_Protocol.ConfigP);
    if (Result != 0) return Result;
    m_ServiceP = PortP;
    m_OwnsPort = false;
    // Read back from the service, because a requested port of 0 is replaced by a free one.
    m_Port = static_cast<CTriPortService*>(PortP.Get())->Port();
    return 0;
}

void CKitServer::Stop()
{
    if (m_ServiceP && m_OwnsPort) m_ServiceP->Revoke(true);
    m_ServiceP = static_cast<CTriService*>(nullptr);
}

void CKitServer::LoginTimeoutMs(uint32_t Ms)
{
    // Before a port is served, or after Stop, the call does nothing and the value is not
    // remembered for a later port.
    if (auto* PortP = static_cast<CTriPortService*>(m_ServiceP.Get())) PortP->LoginTimeoutMs(Ms);
}

void CKitServer::TxQueueLimit(uint32_t Bytes)
{
    if (auto* PortP = static_cast<CTriPortService*>(m_ServiceP.Get())) PortP->TxQueueLimit(Bytes);
}

// A replaced handler may still be running on the transport thread, since Dispatch calls its own
// copy.
void CKitServer::OnRequest(RequestFn Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_OnRequest = std::move(Fn);
}

void CKitServer::CheckLogin(LoginFn Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_CheckLogin = std::move(Fn);
}

void CKitServer::OnSession(SessionFn Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_OnSession = std::move(Fn);
}

void CKitServer::RefuseLogins(uint32_t Code, uint32_t Count)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_RefuseCode = Code;
    m_RefuseCount = Count;
}

void CKitServer::OnTask(const std::function<void()>& Fn)
{
    Tri_RunOnTask(Fn);
}

void CKitServer::AnswerLater(TQmfRef<CTriRspTx> RspP, TQmfRef<CTriPdu> PduP, uint32_t Ms)
{
    // The closure holds both references, which keeps the response handle and the PDU alive until
    // the delay is over.
    KitRunLater(Ms, [RspP, PduP] { RspP->Respond(PduP); });
}

std::vector<TQmfRef<CKitSession>> CKitServer::Sessions() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    // Returning a copy lets the caller walk the sessions without the lock, and its references keep
    // them alive even if pruned meanwhile.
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

TQmfRef<CTriPdu> CKitServer::GeneralResponse(uint32_t Result) const
{
    const uint32_t ID = m_Protocol.GeneralResponseID();
    // An identifier of 0 means that the protocol has no general response.
    if (ID == 0) return TQmfRef<CTriPdu>();
    try {
        return TQmfRef<CTriPdu>(new (m_PoolP.Get()) CQmfPdu_1Value(
            ID, Tri_CurrentTime() + ResponseLifetime, Result, DummyArg{}));
    } catch (const std::bad_alloc&) {
        return TQmfRef<CTriPdu>();
    }
}

TQmfRef<CTriServer> CKitServer::MakeServer(const char* AcctIdP, const char* AcctPwP,
                                           const char* PeerP, TriTransportType Type,
                                           uint32_t Version, const TriConfig* ConfigP,
                                           uint32_t* ResultP)
{
    LoginFn Check;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        // Counted refusals come first, so a login refused here uses up no login fault and does not
        // reach the login check.
        if (m_RefuseCount != 0) {
            --m_RefuseCount;
            ++m_Refusals;
            *ResultP = m_RefuseCode;
            return TQmfRef<CTriServer>();
        }
        Check = m_CheckLogin;
    }
    // A fault taken for Login refuses the login whatever its Action says; its Code becomes the
    // result.
    if (const std::optional<KitFault> FaultP =
            m_FaultsP->Take(m_Protocol.InterfaceP(), KitFault::Login)) {
        CountFault();
        ++m_Refusals;
        *ResultP = FaultP->Code;
        return TQmfRef<CTriServer>();
    }
    const uint32_t Refusal = Check ? Check(KitLogin{AcctIdP, AcctPwP, PeerP, Type, Version}) : 0;
    if (Refusal != 0) {
        ++m_Refusals;
        *ResultP = Refusal;
        return TQmfRef<CTriServer>();
    }
    ++m_Logins;
    // The session id is drawn after all the checks, so refused logins use up no numbers, and the
    // atomic counter keeps ids distinct among servers that share it.
    TQmfRef<CKitSession> SessionP(
        new CKitSession(this, AcctIdP, AcctPwP, PeerP, m_SessionIDsP->fetch_add(1), ConfigP));
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Sessions.push_back(SessionP);
    return TQmfRef<CTriServer>(SessionP.Get());
}

TQmfRef<CTriPdu> CKitServer::NewPdu(CKitSession& Session, uint32_t PduID, uint32_t PduLen,
                                    uint32_t OdaLen)
{
    TQmfRef<CTriPdu> PduP;
    if (m_Protocol.NewPdu)
        PduP = m_Protocol.NewPdu(m_PoolP.Get(), PduID, PduLen, OdaLen);
    else if (m_FactoryP)
        PduP = m_FactoryP->NewPdu(PduID, PduLen, OdaLen, &Session);
    // A PDU that could not be made is returned as null, unless the protocol sets SinkRefused; then
    // a sink takes its place.
    return PduP || !m_Protocol.SinkRefused ? PduP : NewSink(PduID, OdaLen);
}

TQmfRef<CTriPdu> CKitServer::NewSink(uint32_t PduID, uint32_t OdaLen)
{
    TQmfRef<CTriPdu> PduP;
    try {
        PduP = QmfPoolNew<CIfSinkPdu>(m_PoolP.Get(), PduID);
    } catch (const std::bad_alloc&) {
        // The trash PDU was made in the constructor, so this path needs no further memory.
        PduP = m_TrashPduP.Get();
    }
    // The trash is shared: what an earlier PDU attached to it goes.
    PduP->Attach(OdaLen ? m_TrashOdaP.Get() : nullptr, OdaLen != 0);
    return PduP;
}

void CKitServer::Dispatch(CKitSession& Session, TQmfRef<CTriPdu> PduP, CTriRspTx* RspP,
                          bool Congestion)
{
    RequestFn Fn;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        Fn = m_OnRequest;
    }
    if (Fn) Fn(Session, PduP, TQmfRef<CTriRspTx>(RspP), Congestion);
}

void CKitServer::Record(KitEvent Event)
{
    // Requests and events are counted without the lock and not listed, so the list of events does
    // not grow with the traffic.
    if (Event == KitEvent::Request || Event == KitEvent::Event) {
        ++m_Requests;
        return;
    }
    if (!m_Options.KeepHistory) return;
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Events.push_back(Event);
}

// A figure added to KitFigures needs its line here, or totals over several servers leave it out.
KitFigures& operator+=(KitFigures& Sum, const KitFigures& More)
{
    Sum.Connections += More.Connections;
    Sum.Sessions += More.Sessions;
    Sum.Requests += More.Requests;
    Sum.Faults += More.Faults;
    Sum.TxQueueFull += More.TxQueueFull;
    Sum.BytesIn += More.BytesIn;
    Sum.BytesOut += More.BytesOut;
    return Sum;
}

KitFigures CKitServer::Figures() const
{
    KitFigures F;
    F.Sessions = m_Logins.load();
    F.Requests = m_Requests.load();
    F.Faults = m_Faults.load();
    F.TxQueueFull = m_TxQueueFull;
    F.BytesIn = m_EndedBytesIn;
    F.BytesOut = m_EndedBytesOut;
    for (const auto& SessionP : Sessions()) {
        // The bytes of an ended session are already in the m_Ended totals, so reading its counters
        // again would count them twice.
        if (SessionP->ServerState() == TriServerState_Ended) continue;
        F.Connections += SessionP->Connected();
        F.BytesIn += SessionP->StatsCounters().BytesIn.load(std::memory_order_relaxed);
        F.BytesOut += SessionP->StatsCounters().BytesOut.load(std::memory_order_relaxed);
    }
    return F;
}

void CKitServer::SessionEvent(CKitSession& Session, KitEvent Event, uint32_t Result)
{
    // Recorded before the hook runs, so with KeepHistory a hook that reads Events() finds a
    // disconnect already listed.
    Record(Event);
    if (Event == KitEvent::Disconnect) {
        m_TxQueueFull += Result == TriRc::RemoteCongestion;
        // The byte counts are saved now because pruning may drop the session, and its counters
        // with it.
        m_EndedBytesIn += Session.StatsCounters().BytesIn.load(std::memory_order_relaxed);
        m_EndedBytesOut += Session.StatsCounters().BytesOut.load(std::memory_order_relaxed);
    }
    SessionFn Fn;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        Fn = m_OnSession;
    }
    if (Fn) Fn(Session, Event, Result);
    if (Event != KitEvent::Disconnect) return;
    // Pruning waits until the hook has returned, so this call does not take the session off the
    // list before the hook has seen it. The lock is taken anew because the hook ran without it.
    std::lock_guard<std::mutex> Lock(m_Mutex);
    PruneEnded();
}

void CKitServer::PruneEnded()
{
    const size_t Keep = m_Options.KeepHistory ? MaxEndedSessions : 0;
    size_t Ended = size_t(std::count_if(m_Sessions.begin(), m_Sessions.end(), [](const auto& S) {
        return S->ServerState() == TriServerState_Ended;
    }));
    // Sessions stand in order of login, so the oldest logins among the ended go first, not those
    // that ended first. With 258 ended and 256 to keep, the first two ended ones are erased, and
    // live sessions between them are stepped over.
    for (auto It = m_Sessions.begin(); It != m_Sessions.end() && Ended > Keep;) {
        if ((*It)->ServerState() != TriServerState_Ended) {
            ++It;
            continue;
        }
        It = m_Sessions.erase(It);
        --Ended;
    }
}
