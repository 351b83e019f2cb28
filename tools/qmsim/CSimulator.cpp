// The simulator: serving every module port with every service, its counts, and cutting
// connections on demand.
#include "qmsim/CSimulator.h"

#include "Qmf/CQmfCfgNode.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/ModulePorts.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/TriStart.h"
#include "facade/FacadeText.h"
#include "qmsim/CSimService.h"

#include <cstdio>
#include <stdexcept>

// Runs the simulated servers. Serve makes the services' states, opens the TCP and TLS port of each
// row of the module table and puts one protocol per service on it; Stop revokes the ports and then
// stops the protocols. The counts are not kept here but summed from the protocols' kits at each
// call. CutConnections and Control hand their work to the transport thread, where sessions and
// states are used. Printed lines go to the caller's function and then to the line listeners.
std::string SimCodeText(uint32_t Code)
{
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "0x%08x", Code);
    const char* NameP = Code == 0 ? "Success" : Tavrin::QuillmorDotNet::QuillmorCodeName(Code);
    return NameP ? std::string(NameP) + " (" + Hex + ")" : std::string(Hex);
}

// The tee needs m_LinesP, which is therefore declared, and so initialised, before m_LogP. A null
// FaultsP is replaced by a new CKitFaults, so that Faults() can dereference it. The session
// counter starts at 1; SimTrafficEvent uses 0 for a session that is not known.
CSimulator::CSimulator(CSimAccounts Accounts, PrintFn Print, TQmfRef<CQmfLogSink> LogP,
                       std::string DataDir, std::shared_ptr<CKitFaults> FaultsP)
    : m_Accounts(std::move(Accounts)), m_DataDir(std::move(DataDir)), m_Print(std::move(Print)),
      m_LinesP(std::make_shared<CSimLines>()), m_LogP(CSimLines::Tee(m_LinesP, LogP)),
      m_PoolP(QmfCreateMallocPool(0, false, "qmsim")),
      m_FaultsP(FaultsP ? std::move(FaultsP) : std::make_shared<CKitFaults>()),
      m_SessionIDsP(std::make_shared<std::atomic<uint32_t>>(1))
{
}

CSimulator::~CSimulator()
{
    // The lines are under shared ownership and may outlive this object, so the listeners of the
    // states are dropped before the states are destroyed.
    Stop();
    m_LinesP->Clear();
}

uint32_t CSimulator::Serve(const std::string& Address, uint16_t* FailedPortP)
{
    // Serving again takes the old set down in order: the ports stop, the protocols go while the
    // states they point to still exist, and the listeners are cleared before the states that
    // registered them. Clearing after the new states were made would lose their listeners.
    Stop();
    m_Protocols.clear();
    m_Address = Address;
    m_Traffic.Clear();
    m_LinesP->Clear();
    m_States.clear();
    for (const CSimService* ServiceP : SimServices()) {
        std::unique_ptr<CSimServiceState> StateP =
            ServiceP->NewState(SimServiceContext{*this, m_DataDir, Address});
        // Services without state get no entry, which is how StateOf comes to answer null for them.
        if (StateP) m_States[ServiceP] = std::move(StateP);
    }
    KitOptions Options{m_LogP, m_LogP, m_PoolP, m_SessionIDsP, m_FaultsP, false};
    for (const auto& Row : Tavrin::QuillmorDotNet::ModulePortTable) {
        for (const bool Tls : {false, true}) {
            const uint16_t Port = Tls ? Row.SslPort : Row.TcpPort;
            TQmfRef<CTriService> PortP;
            uint32_t Result = Tri_ServePort(Port, Tls ? TriServer_Ssl : TriServer_Tcp, &PortP,
                                            nullptr, m_LogP, m_LogP, Address.c_str());
            // The port is kept before any protocol registers on it, so that Stop also revokes it
            // when a registration below fails.
            if (Result == 0) {
                static_cast<CTriPortService*>(PortP.Get())->TxQueueLimit(m_TxQueueLimit);
                m_Ports.push_back(PortP);
            }
            for (const CSimService* ServiceP : SimServices()) {
                // Covers both failures: a port that did not open gets no protocol, and after a
                // failed ServeOn the remaining services are skipped.
                if (Result != 0) break;
                m_Protocols.push_back(
                    std::make_unique<CSimProtocol>(*this, SimPlace{ServiceP, Port, Tls}, Options));
                Result = m_Protocols.back()->ServeOn(PortP);
            }
            if (Result != 0) {
                if (FailedPortP) *FailedPortP = Port;
                // Takes back the ports opened before this one too, so a failure at the third port
                // leaves none served.
                Stop();
                return Result;
            }
        }
    }
    return 0;
}

void CSimulator::Stop()
{
    // The protocols stay in m_Protocols, so the totals can still be read after a stop; the next
    // Serve clears them. Serve and the destructor call this whatever went before, so it must bear
    // being repeated.
    for (auto& PortP : m_Ports)
        PortP->Revoke(true);
    m_Ports.clear();
    for (auto& ProtocolP : m_Protocols)
        ProtocolP->Stop();
}

template <typename CountFn> auto CSimulator::Total(CountFn Count, const CSimService* ServiceP) const
{
    // The operand of decltype is not evaluated, so front() does no harm when there are no
    // protocols. The braces start the sum at zero, or at an empty KitFigures.
    decltype(Count(m_Protocols.front()->Kit())) N{};
    for (const auto& ProtocolP : m_Protocols)
        if (!ServiceP || ProtocolP->Place().ServiceP == ServiceP) N += Count(ProtocolP->Kit());
    return N;
}

uint32_t CSimulator::Logins() const
{
    return Total([](const CKitServer& Kit) { return Kit.Logins(); });
}

uint32_t CSimulator::Refusals() const
{
    return Total([](const CKitServer& Kit) { return Kit.Refusals(); });
}

namespace {

uint32_t LiveOf(const CKitServer& Kit)
{
    uint32_t Live = 0;
    // The comparison adds 1 or 0: three sessions of which one has ended give 2.
    for (const auto& SessionP : Kit.Sessions())
        Live += SessionP->ServerState() != TriServerState_Ended;
    return Live;
}

} // namespace

uint32_t CSimulator::LiveSessions() const
{
    return Total(LiveOf);
}

uint32_t CSimulator::LiveSessionsOf(const CSimService& Service) const
{
    return Total(LiveOf, &Service);
}

uint64_t CSimulator::RequestsOf(const CSimService& Service) const
{
    return Total([](const CKitServer& Kit) { return Kit.Requests(); }, &Service);
}

KitFigures CSimulator::FiguresOf(const CSimService& Service) const
{
    return Total([](const CKitServer& Kit) { return Kit.Figures(); }, &Service);
}

void CSimulator::CutConnections()
{
    Tri_RunOnTask([this] {
        for (const auto& ProtocolP : m_Protocols)
            for (const auto& SessionP : ProtocolP->Kit().Sessions())
                SessionP->CutNow();
    });
}

CSimServiceState* CSimulator::StateOf(const CSimService& Service) const
{
    const auto It = m_States.find(&Service);
    return It == m_States.end() ? nullptr : It->second.get();
}

std::string CSimulator::Control(CQmfCfgNode& Command)
{
    const std::string Name = Command.NameP();
    const CSimService* ServiceP = SimServiceNamed(Name);
    if (!ServiceP)
        throw std::runtime_error("no interface '" + Name + "' (served: " + SimServiceNames(", ") +
                                 ")");
    CSimServiceState* StateP = StateOf(*ServiceP);
    if (!StateP) throw std::runtime_error("the interface " + Name + " takes no commands");
    std::string Answer;
    std::string Refusal;
    // The exception is caught on the transport thread and its text thrown again on the caller's.
    // Both strings are captured by reference, so this relies on Tri_RunOnTask returning only when
    // the command has run or will not run.
    const uint32_t Ran = Tri_RunOnTask([&] {
        try {
            Answer = StateP->Control(Command);
        } catch (const std::exception& E) {
            Refusal = E.what();
        }
    });
    if (Ran != 0) throw std::runtime_error("the simulator is stopping");
    if (!Refusal.empty()) throw std::runtime_error(Refusal);
    return Answer;
}

bool CSimulator::CheckAccount(const char* UserP, const char* PasswordP) const
{
    return m_Accounts.Check(UserP, PasswordP);
}

void CSimulator::Print(const std::string& Line)
{
    {
        // The lock covers the caller's function alone and is released before the listeners are
        // told, so their code does not run under m_PrintLock.
        std::lock_guard<std::mutex> Guard(m_PrintLock);
        if (m_Print) m_Print(Line);
    }
    m_LinesP->Publish(SimLineSource::Print, 'i', Line);
}
