// The session of an interface's qmcli commands, and the commands that run in one. An interface's
// family describes its session in a small struct (SsiInterface in ssi/SsiSession.h is one):
//
//   using ClientType = ...;                       its client class
//   static constexpr const TriConfig* ConfigP;    its protocol (how long a connection takes)
//   static std::unique_ptr<ClientType> MakeClient(Host, User, PasswordP, Module, Transport);
//   static void QueueEvents(ClientType&, const QmcliEventPush&);  its own events, as QmcliEvents
//
// and then writes only its commands: WithSession runs a body in a session, AddSessionCommand adds
// a command whose body returns its JSON result and whose text form is printed from that. A
// session is the run's (see SessionPool.h): the commands of qmcli run and qmcli shell for the same
// interface, host, module, transport and user share one.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/CliContext.h"
#include "qmcli/ClientSession.h"
#include "qmcli/Password.h"
#include "qmcli/Progress.h"
#include "qmcli/SessionPool.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// An interface client whose events are queued, connected and disconnected for the commands of a
// run.
class CInterfaceSession
{
public:
    virtual ~CInterfaceSession();
    CInterfaceSession(const CInterfaceSession&) = delete;
    CInterfaceSession& operator=(const CInterfaceSession&) = delete;

    CEventedClient& Events() { return m_Events; }
    const TriConfig& Config() const { return m_Config; }

    // Connects and waits for the outcome until Deadline; CCliError when the connection fails
    // or no outcome comes (see CEventedClient::ConnectAndWait).
    void Connect(std::chrono::milliseconds Deadline);
    // Disconnects and waits for the outcome, up to a deadline; false when it did not come.
    bool Disconnect();
    // The next event named Name, the others taken on the way (and kept in Taken()); empty when
    // the deadline passes first.
    std::optional<QmcliEvent> WaitFor(const std::string& Name, std::chrono::milliseconds Deadline);

protected:
    CInterfaceSession(std::unique_ptr<Tavrin::QuillmorDotNet::QuillmorInterfaceClient> ClientP,
                      const TriConfig& Config, Tavrin::QuillmorDotNet::ModuleType Module,
                      Tavrin::QuillmorDotNet::TransportType Transport);

private:
    const TriConfig& m_Config;
    CEventedClient m_Events;
};

// The session of the interface that InterfaceT describes, with its client as its own class.
template <typename InterfaceT> class TInterfaceSession final : public CInterfaceSession
{
public:
    using ClientType = typename InterfaceT::ClientType;

    // Raises what the client's constructor raises.
    TInterfaceSession(const std::string& Host, const std::string& User, const char* PasswordP,
                      Tavrin::QuillmorDotNet::ModuleType Module,
                      Tavrin::QuillmorDotNet::TransportType Transport)
        : CInterfaceSession(InterfaceT::MakeClient(Host, User, PasswordP, Module, Transport),
                            *InterfaceT::ConfigP, Module, Transport)
    {
        InterfaceT::QueueEvents(Client(), Events().Pusher());
    }

    // The client that MakeClient made.
    ClientType& Client() { return static_cast<ClientType&>(Events().Client()); }
};

// The description of an interface whose client has no events of its own (queue statistics,
// billing data), made with its public constructor.
template <typename ClientT, const TriConfig* Config> struct TQuietInterface
{
    using ClientType = ClientT;
    static constexpr const TriConfig* ConfigP = Config;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport)
    {
        return std::make_unique<ClientType>(Host, User, PasswordP, Module, Transport);
    }
    static void QueueEvents(ClientType&, const QmcliEventPush&) {}
};

using QmcliSessionBody = std::function<void(CInterfaceSession& Session, const CSecret& Password)>;

// What WithSession does for every interface: runs Body in the run's session of the interface
// InterfaceP for the global options, which Make makes and logs in when the run has none yet.
// The command is named by its full name ("ssi files get"): its family asks for the login, and
// the rest ("files get") names it in failures. GeneralException, ParsingException and
// ArgumentException become CCliError with their code or parameter in the JSON error; the
// session stays for the commands after it.
void RunInSession(CCliContext& Ctx, const char* InterfaceP, const QmcliSessionMaker& Make,
                  const QmcliSessionBody& Body);

template <typename InterfaceT>
using TSessionBody =
    std::function<void(TInterfaceSession<InterfaceT>& Session, const CSecret& Password)>;

// Runs Body in the run's session of InterfaceT, as RunInSession says.
template <typename InterfaceT>
void WithSession(CCliContext& Ctx, const TSessionBody<InterfaceT>& Body)
{
    using Session = TInterfaceSession<InterfaceT>;
    RunInSession(
        Ctx, InterfaceT::ConfigP->NameP,
        [](const QmcliGlobalOptions& G, const char* PasswordP) {
            return std::make_unique<Session>(G.Host, G.User, PasswordP, G.Module, G.Transport);
        },
        // Make made the session, so it is a Session.
        [&Body](CInterfaceSession& S, const CSecret& Password) {
            Body(static_cast<Session&>(S), Password);
        });
}

template <typename InterfaceT>
using TResultBody =
    std::function<nlohmann::json(TInterfaceSession<InterfaceT>& Session, const CSecret& Password)>;
using QmcliTextForm = std::function<void(std::ostream& Out, const nlohmann::json& Doc)>;

// Adds the command Name to Parent: it runs Prepare, when given, before it takes its session
// (reading local files, so that a command that cannot run does not connect), then Body in the
// session (see WithSession), with a progress line while Body waits for the server, and reports
// the document Body made as its result, as JSON or in the text form that Text prints from it.
template <typename InterfaceT>
CLI::App* AddSessionCommand(CLI::App& Parent, CCliContext& Ctx, const std::string& Name,
                            const std::string& Help, TResultBody<InterfaceT> Body,
                            QmcliTextForm Text, std::function<void()> Prepare = nullptr)
{
    CLI::App* Command = Parent.add_subcommand(Name, Help);
    Ctx.OnSelected(Command, [&Ctx, Body = std::move(Body), Text = std::move(Text),
                             Prepare = std::move(Prepare)] {
        if (Prepare) Prepare();
        nlohmann::json Doc;
        WithSession<InterfaceT>(Ctx, [&](TInterfaceSession<InterfaceT>& S, const CSecret& P) {
            const CProgress Progress(Ctx.Output(), Ctx.CommandName() + ": waiting for the server");
            Doc = Body(S, P);
        });
        Ctx.Output().Result(Doc, [&](std::ostream& Out) { Text(Out, Doc); });
    });
    return Command;
}
