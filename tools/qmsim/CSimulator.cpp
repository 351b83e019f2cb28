// The simulator: serving every module port with every service, the table of live sessions, and
// cutting connections on demand.
#include "qmsim/CSimulator.h"

#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/ModulePorts.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "facade/FacadeText.h"
#include "qmsim/CSimService.h"

#include <algorithm>
#include <cstdio>

namespace {

// Cuts the connection of every live session, on the transport thread.
class CSimCutCmd : public CQmfSyncCmd
{
public:
    explicit CSimCutCmd(const std::vector<TQmfRef<CSimSession>>& Sessions) : m_Sessions(Sessions) {}

protected:
    uint32_t Run() override
    {
        // A cut may end a session, which leaves the table: walk a copy.
        const std::vector<TQmfRef<CSimSession>> Sessions = m_Sessions;
        for (const auto& SessionP : Sessions)
            SessionP->_Cut();
        return 0;
    }

private:
    const std::vector<TQmfRef<CSimSession>>& m_Sessions;
};

} // namespace

std::string SimCodeText(uint32_t Code)
{
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "0x%08x", Code);
    const char* NameP = Code == 0 ? "Success" : Tavrin::QuillmorDotNet::QuillmorCodeName(Code);
    return NameP ? std::string(NameP) + " (" + Hex + ")" : std::string(Hex);
}

CSimulator::CSimulator(CSimAccounts Accounts, PrintFn Print, TQmfRef<CQmfLogSink> LogP,
                       std::string DataDir)
    : m_Accounts(std::move(Accounts)), m_DataDir(std::move(DataDir)), m_Print(std::move(Print)),
      m_LogP(LogP), m_PoolP(QmfCreateMallocPool(0, false, "qmsim"))
{
}

CSimulator::~CSimulator()
{
    Stop();
}

uint32_t CSimulator::Serve(const std::string& Address, uint16_t* FailedPortP)
{
    Stop();
    m_Address = Address;
    m_States.clear();
    for (const CSimService* ServiceP : SimServices()) {
        std::unique_ptr<CSimServiceState> StateP =
            ServiceP->NewState(SimServiceContext{*this, m_DataDir, Address});
        if (StateP) m_States[ServiceP] = std::move(StateP);
    }
    for (const auto& Row : Tavrin::QuillmorDotNet::ModulePortTable) {
        for (const bool Tls : {false, true}) {
            const uint16_t Port = Tls ? Row.SslPort : Row.TcpPort;
            TQmfRef<CTriService> ServiceP;
            uint32_t Result = Tri_ServePort(Port, Tls ? TriServer_Ssl : TriServer_Tcp, &ServiceP,
                                            nullptr, m_LogP, m_LogP, Address.c_str());
            if (Result == 0) m_Ports.push_back(ServiceP);
            for (const CSimService* ServiceDefP : SimServices()) {
                if (Result != 0) break;
                m_Protocols.push_back(
                    std::make_unique<CSimProtocol>(*this, SimPlace{ServiceDefP, Port, Tls}));
                Result = ServiceP->ServeProtocol(m_Protocols.back().get(), &ServiceDefP->Config());
            }
            if (Result != 0) {
                if (FailedPortP) *FailedPortP = Port;
                Stop();
                return Result;
            }
        }
    }
    return 0;
}

void CSimulator::Stop()
{
    for (auto& PortP : m_Ports)
        PortP->Revoke(true);
    m_Ports.clear();
    m_Protocols.clear();
}

void CSimulator::CutConnections()
{
    Tri_RunOnTask(new CSimCutCmd(m_Sessions));
}

CSimServiceState* CSimulator::StateOf(const CSimService& Service) const
{
    const auto It = m_States.find(&Service);
    return It == m_States.end() ? nullptr : It->second.get();
}

bool CSimulator::CheckAccount(const char* UserP, const char* PasswordP) const
{
    return m_Accounts.Check(UserP, PasswordP);
}

void CSimulator::Print(const std::string& Line)
{
    std::lock_guard<std::mutex> Guard(m_PrintLock);
    if (m_Print) m_Print(Line);
}

void CSimulator::Opened(CSimSession* SessionP)
{
    ++m_Logins;
    ++m_Live;
    m_Sessions.push_back(TQmfRef<CSimSession>(SessionP));
}

void CSimulator::Ended(CSimSession* SessionP)
{
    const auto It = std::find(m_Sessions.begin(), m_Sessions.end(), SessionP);
    if (It == m_Sessions.end()) return;
    if (CSimServiceState* StateP = StateOf(*SessionP->Place().ServiceP)) StateP->Ended(*SessionP);
    m_Sessions.erase(It);
    --m_Live;
}
