// qmcli sdi: the status display's pages and log files listed, and watched as they change.
#include "Tavrin/QmStringList.h"
#include "qmcli/CliContext.h"
#include "qmcli/EventFollow.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ValueForms.h"
#include "qmcli/sdi/SdiSession.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// A kind of thing to watch: its word on the command line, its event, and the client's
// subscription calls.
struct SdiWatchKind
{
    // Serves as the subcommand's name, as the key of each entry in the JSON and as the first word
    // of the text.
    const char* NameP;
    const char* HelpP;
    // Has to be the same string that SdiSession.cpp gives the event, since Watch compares the
    // names.
    const char* EventP;
    // Pointers to members let one Watch serve both kinds. The number that Subscribe returns is
    // what Unsubscribe takes.
    int64_t (SdiClient::*Subscribe)(StringArg);
    void (SdiClient::*Unsubscribe)(int64_t);
};

const SdiWatchKind SdiWatchKinds[] = {
    {"page", "Show the fields of status pages as they change", "UpdateListEvent",
     &SdiClient::PageSubscribe, &SdiClient::PageUnsubscribe},
    {"file", "Show the messages of log files as they are written", "MsgListEvent",
     &SdiClient::FileSubscribe, &SdiClient::FileUnsubscribe},
};

// Subscribes to every name, shows the events until the watch ends (see WatchEvents), and
// unsubscribes again.
void Watch(COutput& Out, const SdiWatchKind& K, const std::vector<std::string>& Names,
           const QmcliFollowLimits& Limits, CSdiSession& S)
{
    nlohmann::json Watching = nlohmann::json::array();
    std::string Text;
    std::vector<int64_t> Numbers;
    for (const std::string& Name : Names) {
        // The names a and b, given the numbers 3 and 4, make the text "page a (3), b (4)" and one
        // JSON entry each. A name given twice is subscribed twice, under a number for each.
        Numbers.push_back((S.Client().*K.Subscribe)(Name));
        Watching.push_back({{K.NameP, Name}, {"number", Numbers.back()}});
        Text += (Text.empty() ? std::string(K.NameP) + " " : ", ") + Name + " (" +
                std::to_string(Numbers.back()) + ")";
    }
    // The queue also holds connection events and closings; the test on the name picks out the
    // events of the watched kind.
    QmcliWatchEvents(Out, S, Limits, Watching, Text,
                     [&](const QmcliEvent& E) { return E.Name == K.EventP; });
    // Uses the numbers collected above, so each subscription made here is ended once.
    for (const int64_t Number : Numbers)
        (S.Client().*K.Unsubscribe)(Number);
}

void AddWatch(CLI::App& Sdi, CCliContext& Ctx)
{
    auto* Command = Sdi.add_subcommand(
        "watch", "Show status pages or log files as they change, until interrupted (Ctrl-C), "
                 "--count events or --seconds have passed");
    Command->require_subcommand(1);
    for (const SdiWatchKind& K : SdiWatchKinds) {
        struct Args
        {
            std::vector<std::string> Names;
            QmcliFollowLimits Limits;
        };
        // The options write into this object when the command line is parsed, after AddWatch has
        // returned. The callback's copy of the pointer keeps it alive until then, and a new object
        // for each kind keeps their arguments apart.
        auto A = std::make_shared<Args>();
        auto* Kind = Command->add_subcommand(K.NameP, K.HelpP);
        Kind->add_option("NAME", A->Names, "The names to watch (one or more)")->required();
        AddFollowOptions(*Kind, A->Limits);
        // K can be captured by reference because the table it refers to lives as long as the
        // program.
        Ctx.OnSelected(Kind, [&Ctx, &K, A] {
            WithSession<SdiInterface>(Ctx, [&](CSdiSession& S, const CSecret&) {
                Watch(Ctx.Output(), K, A->Names, A->Limits, S);
            });
        });
    }
}

} // namespace

void AddSdiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Sdi = Program.add_subcommand("sdi", "Status display: pages, files, watch");
    Sdi->require_subcommand(1);
    // The first function makes the JSON document and the second prints from that document, so both
    // have to use the same key; "files" below works the same way.
    AddSessionCommand<SdiInterface>(
        *Sdi, Ctx, "pages", "List the server's status pages",
        [](CSdiSession& S, const CSecret&) {
            return nlohmann::json{{"pages", QmcliNamesJson(*S.Client().PageDir())}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) { QmcliPrintNames(Out, Doc["pages"]); });
    AddSessionCommand<SdiInterface>(
        *Sdi, Ctx, "files", "List the server's log files",
        [](CSdiSession& S, const CSecret&) {
            return nlohmann::json{{"files", QmcliNamesJson(*S.Client().FileDir())}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) { QmcliPrintNames(Out, Doc["files"]); });
    AddWatch(*Sdi, Ctx);
}
