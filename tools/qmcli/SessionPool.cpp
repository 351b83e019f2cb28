// The sessions of a qmcli run, each made when a command first needs it.
#include "qmcli/SessionPool.h"

#include "Tavrin/PlatformExceptions.h"
#include "ZerER/TriProcessStats.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"

using namespace Tavrin::QuillmorDotNet;

CSessionPool::CSessionPool(std::shared_ptr<CToolLog> LogP) : m_LogP(std::move(LogP)) {}

// Covers a run that ends without Close(), such as one whose command line does not parse. After
// Close() the list is empty and nothing happens here.
CSessionPool::~CSessionPool()
{
    while (!m_Sessions.empty()) {
        m_Sessions.back().SessionP->Disconnect();
        m_Sessions.pop_back();
    }
}

// Both references in the result outlast later calls: the session sits behind a unique_ptr, so a
// growing vector does not move it, and a map does not move its entries.
CSessionPool::Taken CSessionPool::Take(const QmcliGlobalOptions& G, const std::string& Family,
                                       const char* InterfaceP, const QmcliSessionMaker& Make)
{
    const Key Wanted{InterfaceP, G.Host, G.Module, G.Transport, G.User};
    // Once one command asks for statistics, Close() reports them for every session of the run.
    m_Stats = m_Stats || G.Stats;
    auto PasswordP = m_Passwords.find(G.User);
    // A match means the user's password is in the map, since a session is added only after its
    // password and none is erased, so PasswordP needs no check.
    for (Entry& E : m_Sessions)
        if (E.Of == Wanted) return {*E.SessionP, PasswordP->second};

    if (PasswordP == m_Passwords.end()) {
        CSecret Password = QmcliLoginPassword(G, Family);
        PasswordP = m_Passwords.emplace(G.User, std::move(Password)).first;
    } else {
        ApplyTrustOptions(G);
    }
    StartFramework();
    std::unique_ptr<CInterfaceSession> SessionP;
    try {
        SessionP = Make(G, PasswordP->second.Text().c_str());
    } catch (const ArgumentOutOfRangeException&) {
        throw CCliError::Usage(std::string("module ") + ModuleTypeName(G.Module) +
                               " has no server port");
    }
    // A session joins the pool only once connected. A failed Connect leaves no entry, and the next
    // command that wants this session makes a new one.
    SessionP->Connect(QmcliConnectDeadline(SessionP->Config(), G));
    m_Sessions.push_back({Wanted, std::move(SessionP)});
    return {*m_Sessions.back().SessionP, PasswordP->second};
}

void CSessionPool::StartFramework()
{
    if (!m_Framework) m_Framework.emplace(m_LogP);
}

void CSessionPool::Close(COutput& Out)
{
    // The statistics are read while the sessions still exist, so this loop has to come before the
    // disconnections.
    for (const Entry& E : m_Sessions)
        if (m_Stats) Out.Stats(std::get<0>(E.Of), E.SessionP->Events().Client().StatisticsJson());
    if (m_Stats && !m_Sessions.empty())
        Out.Stats("process", TriProcessStatsJson(Tri_ProcessStats()));
    while (!m_Sessions.empty()) {
        if (!m_Sessions.back().SessionP->Disconnect())
            Out.Warning("the disconnection was not reported");
        m_Sessions.pop_back();
    }
    m_Framework.reset();
}
