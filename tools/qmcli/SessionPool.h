// CSessionPool: the interface sessions of one qmcli run. A command takes the session of its
// interface, host, module, transport and user: made and logged in when a command first needs
// it, and kept for the commands after it (qmcli run, qmcli shell), so that what a session holds
// on the server (locks, watches, events queued for it) carries from one command to the next.
// Close() disconnects them all when the run ends.
#pragma once

#include "qmcli/ClientSession.h"
#include "qmcli/Password.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class CInterfaceSession;
class COutput;
struct QmcliGlobalOptions;

using QmcliSessionMaker = std::function<std::unique_ptr<CInterfaceSession>(
    const QmcliGlobalOptions& Options, const char* PasswordP)>;

class CSessionPool
{
public:
    struct Taken
    {
        CInterfaceSession& Session;
        const CSecret& Password;
    };

    // The library's own log lines go to LogP (the --log-file log) while the transport runs.
    explicit CSessionPool(std::shared_ptr<CToolLog> LogP);
    ~CSessionPool();
    CSessionPool(const CSessionPool&) = delete;
    CSessionPool& operator=(const CSessionPool&) = delete;

    // The session of interface InterfaceP ("ssi") for the global options: the one already
    // there, or one that Make makes and that is connected now. Family names the command
    // family in messages ("ssi needs a user id"). Throws CCliError: usage errors for what
    // QmcliLoginPassword refuses and a module without a port, and the failures of
    // CEventedClient::ConnectAndWait.
    Taken Take(const QmcliGlobalOptions& Options, const std::string& Family, const char* InterfaceP,
               const QmcliSessionMaker& Make);
    // Starts the transport for the run, unless it is started already.
    void StartFramework();
    // Disconnects every session, the newest first, warning on Out about each whose
    // disconnection was not reported, and stops the transport. With --stats each session's
    // client statistics go to standard error first, as "qmcli: stats <interface>: <JSON>".
    void Close(COutput& Out);

private:
    using Key = std::tuple<std::string, std::string, Tavrin::QuillmorDotNet::ModuleType,
                           Tavrin::QuillmorDotNet::TransportType, std::string>;
    struct Entry
    {
        Key Of;
        std::unique_ptr<CInterfaceSession> SessionP;
    };

    std::shared_ptr<CToolLog> m_LogP;
    // Declared before the sessions: it outlives them.
    std::optional<CFrameworkScope> m_Framework;
    std::map<std::string, CSecret> m_Passwords; // by user
    std::vector<Entry> m_Sessions;
    bool m_Stats = false; // a command asked for --stats
};
