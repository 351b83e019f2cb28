// qmcli msg cookie, appid, bind, service-level, subscribe: what a messaging session asks of the
// server. Each holds for the session: in qmcli run and qmcli shell, for the commands after it.
#include "qmcli/cmi/CmiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmcli/cmi/MsgSession.h"

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Registers the messaging commands that change the state of a session. They share one pattern: a
// value in shared storage is written by the option's callback during parsing, read by the session
// callback that calls the client, and returned in a small JSON document from which the text
// callback prints. Ranges are enforced by the options, so the session callbacks pass the values on
// without checks. Registration itself makes no client call.
void AddCookie(CLI::App& Msg, CCliContext& Ctx)
{
    auto* Cookie = Msg.add_subcommand("cookie", "Session cookies: new, set");
    Cookie->require_subcommand(1);
    // Serves both subcommands: the "set" field, false for new and true for set, picks the wording.
    auto Shown = [](std::ostream& Out, const nlohmann::json& Doc) {
        Out << (Doc["set"].get<bool>() ? "presented cookie " : "new cookie ")
            << MsgCookieText(Doc["cookie"].get<uint32_t>()) << '\n';
    };
    AddSessionCommand<MsgInterface>(
        *Cookie, Ctx, "new",
        "A new session cookie: reports of this session's messages wait under it for a later "
        "session that presents it (--cookie, cookie set)",
        [](CMsgSession& S, const CSecret&) {
            const uint32_t C = QmcliUnsigned32(S.Client().GetNewCookie());
            return nlohmann::json{{"cookie", C}, {"set", false}};
        },
        Shown);
    // Starts at 0, but the session callback does not see that value, because COOKIE is required
    // and its range begins at 1.
    auto CookieP = std::make_shared<uint32_t>();
    auto* Set = AddSessionCommand<MsgInterface>(
        *Cookie, Ctx, "set", "Present a cookie: the reports that wait under it come",
        [CookieP](CMsgSession& S, const CSecret&) {
            S.Client().SetCookie(*CookieP);
            return nlohmann::json{{"cookie", *CookieP}, {"set", true}};
        },
        Shown);
    AddMsgNumber(
        *Set, "COOKIE", 1, UINT32_MAX, [CookieP](uint32_t V) { *CookieP = V; },
        "The cookie (0x… for hexadecimal)")
        ->required();
}

void AddAppId(CLI::App& Msg, CCliContext& Ctx)
{
    auto IdP = std::make_shared<uint32_t>();
    auto* Command = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "appid", "Set the session's application id",
        [IdP](CMsgSession& S, const CSecret&) {
            S.Client().SetCmiAppId(*IdP);
            return nlohmann::json{{"appId", *IdP}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "application id " << Doc["appId"].get<uint32_t>() << '\n';
        });
    // The upper limit is the largest signed 32-bit value, 2147483647, so an id with the top bit
    // set is refused while parsing.
    AddMsgNumber(
        *Command, "ID", 0, 0x7FFFFFFF, [IdP](uint32_t V) { *IdP = V; },
        "The application id, 0 to 2147483647")
        ->required();
}

// One row for each bind subcommand: its name, its help and the client method it calls. The member
// pointer fixes the signature, so a method can join the table only if it takes one int64_t and
// returns nothing.
struct BindKind
{
    const char* NameP;
    const char* HelpP;
    void (MsgIClient::*Bind)(int64_t);
};

// Must have static lifetime: the session callbacks made in AddBind keep references to these rows
// and use them long after the registration.
const BindKind BindKinds[] = {
    {"full", "Bind a SIF for this session alone: its devices' messages come here",
     &MsgIClient::FullBind},
    {"partial", "Bind a SIF shared with other partial binders", &MsgIClient::PartialBind},
    {"decode",
     "Have the server decode the long messages and responses of a SIF the session "
     "bound",
     &MsgIClient::ServerDecode},
};

void AddBind(CLI::App& Msg, CCliContext& Ctx)
{
    auto* Bind = Msg.add_subcommand("bind", "SIF bindings: full, partial, decode");
    Bind->require_subcommand(1);
    for (const BindKind& K : BindKinds) {
        // Created anew in each pass, so that the three subcommands do not write to one shared
        // number.
        auto SifP = std::make_shared<uint32_t>();
        // K is captured by reference, which stays valid after the loop because it refers to a
        // table row and not to a loop copy. "bind partial 12" thus calls PartialBind(12) through
        // the row's member pointer.
        auto* Command = AddSessionCommand<MsgInterface>(
            *Bind, Ctx, K.NameP, K.HelpP,
            [SifP, &K](CMsgSession& S, const CSecret&) {
                (S.Client().*(K.Bind))(*SifP);
                // The row's name goes into the result, so the text callback needs no access to the
                // table and can be the same for all rows.
                return nlohmann::json{{"bind", K.NameP}, {"sif", *SifP}};
            },
            [](std::ostream& Out, const nlohmann::json& Doc) {
                Out << "bind " << Doc["bind"].get<std::string>() << " SIF "
                    << Doc["sif"].get<uint32_t>() << ": done\n";
            });
        // 0xFFFF is 65535; 65536 is refused while parsing and does not reach the client.
        AddMsgNumber(
            *Command, "SIF", 0, 0xFFFF, [SifP](uint32_t V) { *SifP = V; },
            "The service interface, 0 to 65535")
            ->required();
    }
}

void AddServiceLevel(CLI::App& Msg, CCliContext& Ctx)
{
    // Starts as false, but STATE is required, so the value passed on is one that the user chose.
    auto OnP = std::make_shared<bool>();
    auto* Command = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "service-level", "Turn service-level notifications on or off",
        [OnP](CMsgSession& S, const CSecret&) {
            S.Client().EnableServiceLevel(*OnP);
            return nlohmann::json{{"serviceLevel", *OnP}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "service-level notifications "
                << (Doc["serviceLevel"].get<bool>() ? "on" : "off") << '\n';
        });
    // The choice list maps the words straight to bool, so the session callback needs no parsing
    // and words outside the list have no value to give.
    AddChoiceOption<bool>(
        *Command, "STATE", {{"on", true}, {"off", false}}, [OnP](bool On) { *OnP = On; },
        "on or off")
        ->required();
}

void AddSubscribe(CLI::App& Msg, CCliContext& Ctx)
{
    // The mask goes to the client unchanged, 0 included, since 0 is the way to end a subscription
    // and not an error.
    auto MaskP = std::make_shared<uint32_t>();
    auto* Command = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "subscribe", "Subscribe to changes of devices (a mask; 0 ends it)",
        [MaskP](CMsgSession& S, const CSecret&) {
            S.Client().SubscribeDevChanges(*MaskP);
            return nlohmann::json{{"subscription", *MaskP}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "subscribed to device changes of mask " << Doc["subscription"].get<uint32_t>()
                << '\n';
        });
    // Bits combine by addition: with the two values named in the help, 0x1 and 0x2, a mask of 3
    // asks for both. The limit 0x7FFFFFFF keeps the top bit clear.
    AddMsgNumber(
        *Command, "MASK", 0, 0x7FFFFFFF, [MaskP](uint32_t V) { *MaskP = V; },
        "The changes to hear of (qmsim: 0x1 alias changes, 0x2 device data)")
        ->required();
}

} // namespace

// The one entry point for these commands. Msg is the parent of each, so a new setting needs its
// Add function called here to become reachable.
void AddMsgSettingCommands(CLI::App& Msg, CCliContext& Ctx)
{
    AddCookie(Msg, Ctx);
    AddAppId(Msg, Ctx);
    AddBind(Msg, Ctx);
    AddServiceLevel(Msg, Ctx);
    AddSubscribe(Msg, Ctx);
}
