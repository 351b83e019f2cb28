// What the qmcli commands that connect share: the interfaces a client can speak, the trust
// settings taken from the environment and the command line, and a client whose connection
// events are queued for the command to wait on.
#pragma once

#include "Tavrin/QuillmorInterfaceClient.h"
#include "ZerER/TriConfig.h"
#include "qmcli/Password.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct QmcliGlobalOptions;

struct QmcliInterface
{
    const char* NameP;
    const TriConfig* ConfigP;
};

// ssi (the default), sqi, sdi, dpi, cmi, bdi.
const std::vector<QmcliInterface>& QmcliInterfaces();

// The environment's TLS settings, then --ca-file, --ca-dir and --no-verify, applied to the
// library. Throws CCliError (a usage error) for authorities that cannot be read.
void ApplyTrustOptions(const QmcliGlobalOptions& Options);

// What the command Command needs before it logs in: the user id must be given, the password is
// resolved (see Password.h) and the trust settings are applied. Throws CCliError (a usage error)
// when any of them is missing or cannot be used.
CSecret QmcliLoginPassword(const QmcliGlobalOptions& Options, const std::string& Command);

// One event as the client raised it: a connection event, or one of an interface's own.
struct QmcliEvent
{
    std::string Name; // "ConnectEvent", "ConnectFailEvent", "FileEvent", ...
    bool HasCode = false;
    int64_t Code = 0;
    // Why a connection failed or ended, in the library's words; empty while the library gives
    // its events no reason.
    std::string Reason;
    // What else the event carries: as text for people, and as members of its JSON object.
    std::string Detail;
    nlohmann::json Data = nlohmann::json::object();
    // For an event that is a request of the server's: answers it with a code, once. A request
    // whose event is dropped unanswered is left unanswered (the server keeps it for a later
    // session); empty for events that are not requests.
    std::function<void(int64_t Code)> Answer;

    static QmcliEvent Plain(std::string Name);
    static QmcliEvent Coded(std::string Name, int64_t Code);

    // "ConnectFailEvent: BadAccount (0x41100203)", "FileEvent: system FileMod v7".
    std::string Text() const;
    // {"event": Name, code, hex and name when it has a code, reason when it has one, Data}.
    nlohmann::json Json() const;
};

// Queues an event for the command to take; any thread.
using QmcliEventPush = std::function<void(QmcliEvent)>;

// A client whose connection events (and whatever else is pushed) are queued as they arrive (on
// the transport thread) for the command to take in order.
class CToolLog;

class CEventedClient
{
public:
    // A connect-only client of the protocol; raises what the client's constructor raises.
    CEventedClient(const TriConfig* ConfigP, const std::string& Host, const std::string& User,
                   const char* PasswordP, Tavrin::QuillmorDotNet::ModuleType Module,
                   Tavrin::QuillmorDotNet::TransportType Transport);
    // A client made by the caller, for that module and transport.
    CEventedClient(std::unique_ptr<Tavrin::QuillmorDotNet::QuillmorInterfaceClient> ClientP,
                   Tavrin::QuillmorDotNet::ModuleType Module,
                   Tavrin::QuillmorDotNet::TransportType Transport);
    ~CEventedClient();

    Tavrin::QuillmorDotNet::QuillmorInterfaceClient& Client() { return *m_ClientP; }
    Tavrin::QuillmorDotNet::ModuleType Module() const { return m_Module; }
    // The server port the client connects to.
    int64_t Port() const;
    // The server as messages name it: "127.0.0.5:50204 (System over tcp, interface ssi)", and
    // as members of a JSON object (host, port, module, transport, interface).
    std::string ServerText(const TriConfig& Config) const;
    nlohmann::json ServerJson(const TriConfig& Config) const;
    // Queues an event of the interface's own. The function queues on the queue alone, so it may
    // outlive this object (a raise under way when the client goes).
    QmcliEventPush Pusher() const;
    // The next event, waiting until Deadline; none when nothing came.
    std::optional<QmcliEvent> Next(std::chrono::milliseconds Deadline);
    // The next event, waiting until Until; none when nothing came by then, and none once Until
    // has passed.
    std::optional<QmcliEvent> NextBefore(std::chrono::steady_clock::time_point Until);
    // Connects with the protocol Config and waits for the outcome until Deadline; Shown sees the
    // first event before it is judged. Throws CCliError when none comes or it is not a
    // ConnectEvent: a refused login fails the command (exit 1), anything else is a connection
    // failure (exit 3); the error names the server and its code.
    void ConnectAndWait(const TriConfig& Config, std::chrono::milliseconds Deadline,
                        const std::function<void(const QmcliEvent&)>& Shown = nullptr);
    // Events taken so far, in order.
    const std::vector<QmcliEvent>& Taken() const { return m_Taken; }

private:
    struct Queue
    {
        std::mutex Lock;
        std::condition_variable Cv;
        std::deque<QmcliEvent> Events;
    };

    void Subscribe();
    std::optional<QmcliEvent> Take(std::chrono::steady_clock::time_point Until);

    std::shared_ptr<Queue> m_QueueP = std::make_shared<Queue>();
    std::unique_ptr<Tavrin::QuillmorDotNet::QuillmorInterfaceClient> m_ClientP;
    Tavrin::QuillmorDotNet::ModuleType m_Module;
    Tavrin::QuillmorDotNet::TransportType m_Transport;
    std::vector<QmcliEvent> m_Taken;
};

// Starts the transport for a command and stops it again when the command ends; throws
// CCliError when it cannot be started.
// The library's own log lines go to LogP (nowhere while it has no file open: qmcli reports
// failures itself); null restores the library's default. LogP must outlive the transport.
void QmcliLibraryLogTo(CToolLog* LogP);

class CFrameworkScope
{
public:
    // With the library's log lines going to LogP (QmcliLibraryLogTo) until the scope ends.
    explicit CFrameworkScope(std::shared_ptr<CToolLog> LogP);
    ~CFrameworkScope();
    CFrameworkScope(const CFrameworkScope&) = delete;
    CFrameworkScope& operator=(const CFrameworkScope&) = delete;

private:
    std::shared_ptr<CToolLog> m_LogP;
};

// How long a first connection under Config is waited for: --timeout, or by default the longest
// it takes before its outcome is reported, with room to spare.
std::chrono::milliseconds QmcliConnectDeadline(const TriConfig& Config,
                                               const QmcliGlobalOptions& Options);
