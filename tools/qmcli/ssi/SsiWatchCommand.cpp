// qmcli ssi watch: file, module and alarm events shown as they come, until interrupted, a count
// of events or a time. A watch stays on in its session: in qmcli run and qmcli shell, the events
// that come after it ends are kept for the next watch of the session.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/EventFollow.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ssi/SsiSession.h"

#include <CLI/CLI.hpp>

#include <algorithm>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct SsiWatchKind
{
    const char* NameP;
    const char* EventP;
    void (SsiClient::*Monitor)(bool);
};

const SsiWatchKind SsiWatchKinds[] = {
    {"files", "FileEvent", &SsiClient::MonitorFileEvents},
    {"modules", "ModuleEvent", &SsiClient::MonitorModuleEvents},
    {"alarms", "AlarmEvent", &SsiClient::MonitorNewAlarmEvents},
};

struct WatchArgs
{
    std::vector<std::string> Kinds;
    QmcliFollowLimits Limits;
};

// The kinds that Names names, in the order of SsiWatchKinds.
std::vector<const SsiWatchKind*> ChosenKinds(const std::vector<std::string>& Names)
{
    std::vector<const SsiWatchKind*> Kinds;
    for (const SsiWatchKind& K : SsiWatchKinds)
        if (std::find(Names.begin(), Names.end(), K.NameP) != Names.end()) Kinds.push_back(&K);
    return Kinds;
}

// Shows the events of the chosen kinds, those kept since an earlier watch of the session first,
// until interrupted, the count is reached or the time is up; a connection that ends fails the
// command.
void Watch(COutput& Out, const WatchArgs& A, CSsiSession& S)
{
    const std::vector<const SsiWatchKind*> Kinds = ChosenKinds(A.Kinds);
    nlohmann::json Names = nlohmann::json::array();
    std::string List;
    for (const SsiWatchKind* K : Kinds) {
        (S.Client().*(K->Monitor))(true);
        Names.push_back(K->NameP);
        List += (List.empty() ? "" : ", ") + std::string(K->NameP);
    }
    QmcliWatchEvents(Out, S, A.Limits, Names, List, [&](const QmcliEvent& E) {
        for (const SsiWatchKind* K : Kinds)
            if (E.Name == K->EventP) return true;
        return false;
    });
}

} // namespace

void AddSsiWatchCommand(CLI::App& Ssi, CCliContext& Ctx)
{
    auto A = std::make_shared<WatchArgs>();
    auto* Command = Ssi.add_subcommand(
        "watch", "Show file, module or alarm events as they come, until interrupted "
                 "(Ctrl-C), --count events or --seconds have passed");
    std::vector<std::string> KindNames;
    for (const SsiWatchKind& K : SsiWatchKinds)
        KindNames.push_back(K.NameP);
    Command->add_option("KIND", A->Kinds, CLI::detail::join(KindNames, ", ") + " (one or more)")
        ->required()
        ->check(CLI::IsMember(KindNames));
    AddFollowOptions(*Command, A->Limits);
    Ctx.OnSelected(Command, [&Ctx, A] {
        WithSession<SsiInterface>(
            Ctx, [&](CSsiSession& S, const CSecret&) { Watch(Ctx.Output(), *A, S); });
    });
}
