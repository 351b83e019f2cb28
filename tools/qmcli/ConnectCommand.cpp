// qmcli connect: a real client connection to the chosen host, module and transport, showing the
// connection events as they come.
#include "Tavrin/ModuleType.h"
#include "Tavrin/PlatformExceptions.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/ClientSession.h"
#include "qmcli/Commands.h"
#include "qmcli/GlobalOptions.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/Password.h"
#include "qmcli/SessionPool.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Adds the connect command and runs one whole session for it: log in, stay connected as long as
// asked, disconnect and report. The option callbacks fill a shared ConnectOptions, which the
// selected action hands to RunConnect. There the events are taken from the client's queue in
// order, shown as lines and logged, and the client's record of them becomes the "events" list of
// the JSON result.
struct ConnectOptions
{
    const QmcliInterface* InterfaceP = &QmcliInterfaces().front();
    double WaitSeconds = 0;
};

void RunConnect(CCliContext& Ctx, const ConnectOptions& Opts)
{
    const QmcliGlobalOptions& G = Ctx.Options();
    // Done before the transport starts, so a missing user or an unusable trust setting fails with
    // nothing to stop again.
    const CSecret Password = QmcliLoginPassword(G, "connect");
    Ctx.Sessions().StartFramework();

    std::unique_ptr<CEventedClient> ClientP;
    try {
        ClientP = std::make_unique<CEventedClient>(Opts.InterfaceP->ConfigP, G.Host, G.User,
                                                   Password.Text().c_str(), G.Module, G.Transport);
    } catch (const ArgumentOutOfRangeException&) {
        // The module comes from the command line, so a client that cannot be made for it is
        // reported as a usage error.
        throw CCliError::Usage(std::string("module ") + ModuleTypeName(G.Module) +
                               " has no server port");
    }
    nlohmann::json Doc = ClientP->ServerJson(*Opts.InterfaceP->ConfigP);
    Doc["user"] = G.User;
    Ctx.Output().Line("connecting to " + ClientP->ServerText(*Opts.InterfaceP->ConfigP) + " as '" +
                      G.User + "'");
    Ctx.Log().Write('i', "connect " + G.Host + ":" + std::to_string(ClientP->Port()) + " " +
                             QmcliTransportName(G.Transport));

    auto Events = [&] {
        nlohmann::json List = nlohmann::json::array();
        for (const QmcliEvent& E : ClientP->Taken())
            List.push_back(E.Json());
        return List;
    };
    auto Show = [&](const QmcliEvent& E) {
        Ctx.Output().Line(E.Text());
        Ctx.Log().Write(E.Name == "ConnectFailEvent" ? 'w' : 'i', E.Text());
    };

    ClientP->ConnectAndWait(*Opts.InterfaceP->ConfigP,
                            QmcliConnectDeadline(*Opts.InterfaceP->ConfigP, G), Show);
    // Showing the events that come while connected, for as long as asked.
    const auto Until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(int64_t(Opts.WaitSeconds * 1000));
    // With --wait 2.5 the limit lies 2500 ms ahead. With the default 0 it has already passed,
    // NextBefore gives nothing, and events still queued are shown by the loop after Disconnect().
    while (const std::optional<QmcliEvent> E = ClientP->NextBefore(Until))
        Show(*E);
    ClientP->Client().Disconnect();
    std::optional<QmcliEvent> Last;
    // The 15 seconds start anew for each event. A timeout leaves Last empty, which is how the
    // check below tells a missing report from a received one.
    while ((Last = ClientP->Next(std::chrono::seconds(15)))) {
        Show(*Last);
        if (Last->Name == "DisconnectEvent" || Last->Name == "DisconnectFailEvent") break;
    }
    // Events() reads through ClientP, so the list has to be built before the client is released.
    Doc["events"] = Events();
    ClientP.reset();
    if (!Last) throw CCliError("the disconnection was not reported", {{"events", Doc["events"]}});
    // The text form adds nothing because the events were already printed as they came.
    Ctx.Output().Result(Doc, [](std::ostream&) {});
}

} // namespace

void AddConnectCommand(CLI::App& Program, CCliContext& Ctx)
{
    auto* Command = Program.add_subcommand(
        "connect", "Connect to the server of the host, module and transport, show the "
                   "connection events, and disconnect");
    // Shared because the callbacks run after this function has returned; their copies of the
    // pointer also keep WaitSeconds alive, which CLI11 writes through a reference.
    auto OptsP = std::make_shared<ConnectOptions>();
    std::vector<std::pair<std::string, const QmcliInterface*>> Choices;
    for (const QmcliInterface& I : QmcliInterfaces())
        Choices.emplace_back(I.NameP, &I);
    AddChoiceOption<const QmcliInterface*>(
        *Command, "-i,--interface", Choices,
        [OptsP](const QmcliInterface* I) { OptsP->InterfaceP = I; },
        "Interface protocol to log in with (default ssi)");
    Command
        ->add_option("-w,--wait", OptsP->WaitSeconds,
                     "Stay connected this many seconds, showing the events that come")
        ->check(QmcliRange(0.0, 86400.0));
    Ctx.OnSelected(Command, [&Ctx, OptsP] { RunConnect(Ctx, *OptsP); });
}
