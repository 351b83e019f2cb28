// qmcli msg listen: every request the messaging server sends (reports, device answers and
// messages, changes) shown as it comes and answered with a chosen code, until interrupted, a
// count of requests or a time. Before it listens it may present a cookie and ask for what
// reaches a session: SIF binds, the server's decoding, service levels, device changes.
#include "qmcli/cmi/CmiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/EventFollow.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ValueForms.h"
#include "qmcli/cmi/MsgSession.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// Holds the options of msg listen and runs the command: it makes the requested settings on the
// session, then follows its events and answers those that expect an answer. The option setters
// fill one shared ListenArgs while the command line is parsed, and the handler reads it once the
// command is selected. Ask runs before the opening line is written, so "listening" appears only
// after the settings have been requested.
struct ListenArgs
{
    QmcliFollowLimits Limits;
    uint32_t Answer = 0;
    // A shared pointer because AddMsgCookieOption keeps its own copy for its setter; the inner
    // optional stays empty when no cookie is given.
    std::shared_ptr<std::optional<uint32_t>> CookieP = std::make_shared<std::optional<uint32_t>>();
    // Optional, because 0 is an accepted SIF number and must differ from an option that was not
    // given.
    std::optional<uint32_t> FullBind;
    std::optional<uint32_t> PartialBind;
    bool Decode = false;
    bool ServiceLevel = false;
    std::optional<uint32_t> Subscribe;
};

// What the session asks for before it listens.
void Ask(MsgIClient& C, const ListenArgs& A)
{
    // The cookie goes first, ahead of the binds and subscriptions, as the help of --cookie
    // promises.
    if (*A.CookieP) C.SetCookie(**A.CookieP);
    if (A.FullBind) C.FullBind(*A.FullBind);
    if (A.PartialBind) C.PartialBind(*A.PartialBind);
    // Decoding applies to whichever SIF was bound. Reading PartialBind here relies on the check in
    // AddMsgListenCommand that --decode comes with one of the two binds; without it an empty
    // optional would be read.
    if (A.Decode) C.ServerDecode(A.FullBind ? *A.FullBind : *A.PartialBind);
    if (A.ServiceLevel) C.EnableServiceLevel(true);
    if (A.Subscribe) C.SubscribeDevChanges(*A.Subscribe);
}

void Listen(COutput& Out, const ListenArgs& A, CMsgSession& S)
{
    Ask(S.Client(), A);
    if (Out.Json())
        Out.JsonLine({{"listening", true}, {"answer", QmcliCodeJson(A.Answer)}});
    else
        Out.Line("listening, answering " + QmcliCodeText(A.Answer) + " (Ctrl-C ends)");
    const uint64_t Seen = QmcliFollowEvents(S, A.Limits, "listen", [&](const QmcliEvent& E) {
        // A copy of the event's JSON, so that "answered" can be added to what is shown.
        nlohmann::json Doc = E.Json();
        // Only an event that carries an answer function expects an answer; others are shown
        // without one.
        if (E.Answer) {
            // Answered before it is shown, so the server does not wait for the output.
            E.Answer(A.Answer);
            Doc["answered"] = QmcliCodeJson(A.Answer);
        }
        if (Out.Json())
            Out.JsonLine(Doc);
        else
            Out.Line(E.Text());
        // Tells the follow loop whether the event counts: requests do, other events do not. With
        // --count 2, a request, another event and a request end the listening at the third event.
        return bool(E.Answer);
    });
    if (Out.Json())
        Out.JsonLine({{"listened", true}, {"seen", Seen}});
    else
        Out.Line("listened: " + std::to_string(Seen) + (Seen == 1 ? " request" : " requests"));
}

} // namespace

void AddMsgListenCommand(CLI::App& Msg, CCliContext& Ctx)
{
    // Shared with the setters and handlers below, which run after this function has returned.
    auto A = std::make_shared<ListenArgs>();
    auto* Command = Msg.add_subcommand(
        "listen", "Show what the server sends (reports, answers and messages of devices, "
                  "changes) as it comes, answering each, until interrupted (Ctrl-C), --count "
                  "requests or --seconds have passed");
    AddFollowOptions(*Command, A->Limits);
    AddMsgNumber(
        *Command, "--answer", 0, UINT32_MAX, [A](uint32_t V) { A->Answer = V; },
        "Answer each request with this code (default 0, success)");
    AddMsgCookieOption(*Command, A->CookieP);
    AddMsgNumber(
        *Command, "--bind", 0, 0xFFFF, [A](uint32_t V) { A->FullBind = V; },
        "Bind this SIF fully first: the messages of its devices come to this session");
    AddMsgNumber(
        *Command, "--partial-bind", 0, 0xFFFF, [A](uint32_t V) { A->PartialBind = V; },
        "Bind this SIF partially first, sharing its devices' messages");
    Command->add_flag("--decode", A->Decode,
                      "Have the server decode the bound SIF's long messages and responses");
    Command->add_flag("--service-level", A->ServiceLevel, "Enable service-level notifications");
    // The upper limit is the largest positive signed 32-bit number.
    AddMsgNumber(
        *Command, "--subscribe", 0, 0x7FFFFFFF, [A](uint32_t V) { A->Subscribe = V; },
        "Subscribe to device changes of this mask first (see msg subscribe)");
    // Refuses combinations that Ask cannot carry out: two binds at once would leave the SIF to
    // decode ambiguous, and --decode without a bind would have none.
    Ctx.CheckWhenSelected(Command, [A] {
        if (A->FullBind && A->PartialBind)
            throw CLI::ValidationError("--bind", "give --bind or --partial-bind, not both");
        if (A->Decode && !A->FullBind && !A->PartialBind)
            throw CLI::ValidationError("--decode", "needs the SIF of --bind or --partial-bind");
    });
    Ctx.OnSelected(Command, [&Ctx, A] {
        WithSession<MsgInterface>(
            Ctx, [&](CMsgSession& S, const CSecret&) { Listen(Ctx.Output(), *A, S); });
    });
}
