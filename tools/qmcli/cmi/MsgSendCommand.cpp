// qmcli msg send: a message to a device, an IS address or a group, its payload a text, a file or
// standard input, or those wrapped as a FLEX suite payload, with any of its delivery parameters;
// the key the server gives it is printed.
#include "qmcli/cmi/CmiCommands.h"

#include "Tavrin/MsgIEnumerations.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/LocalFile.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/cmi/MsgFlexBmo.h"
#include "qmcli/cmi/MsgSession.h"
#include "qmcli/cmi/MsgValueForms.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// Sends one message and prints the key that comes back. The options fill a shared SendArgs, a
// check refuses combinations that no single option can judge, Prepare turns the text or file into
// the final payload bytes, and Send chooses the client call by the kind of address. Send depends
// on Prepare having filled the payload. The JSON that Send returns is also what the text output is
// made from.
enum class SendTo
{
    Device,
    Is,
    Group,
};

struct SendArgs
{
    SendTo To = SendTo::Device;
    uint32_t Address = 0;
    // Optional, to tell an absent TEXT from an empty one: both give an empty payload, but an empty
    // TEXT still conflicts with --file.
    std::optional<std::string> Text;
    std::string File;
    bool Flex = false;
    std::vector<std::string> FlexTo;
    MsgIMsgInfo Info;
    // Set by each option that goes through the Info wrapper in AddInfoOptions. While it is false,
    // Send passes no info at all instead of a default one.
    bool HasInfo = false;
    // The pointer is set from the start; the optional behind it stays empty until a cookie is
    // given. Hence the double dereference in Send.
    std::shared_ptr<std::optional<uint32_t>> CookieP = std::make_shared<std::optional<uint32_t>>();
    std::vector<uint8_t> Payload;
};

// The names match the choices of --to and go into the "to" field of the result. Anything other
// than Device and Is reads as "group", so a new enumerator needs its own case here.
const char* ToName(SendTo To)
{
    return To == SendTo::Device ? "device" : To == SendTo::Is ? "is" : "group";
}

// The payload: the text, the file's bytes or nothing (a tone), wrapped when asked.
void Prepare(SendArgs& A)
{
    std::string Bytes = A.Text.value_or("");
    if (!A.File.empty()) Bytes = QmcliReadFile(A.File);
    // Assigned afresh from the source bytes, so the wrapping below starts from the bare text or
    // file and not from an earlier result.
    A.Payload.assign(Bytes.begin(), Bytes.end());
    if (!A.Flex) return;
    // Asked before wrapping, so that a payload or address count that does not fit becomes a usage
    // error with its reason.
    const std::string Refusal = MsgBmoRefusal(A.FlexTo.size(), A.Payload);
    if (!Refusal.empty()) throw CCliError::Usage("--flex: " + Refusal);
    // From here on the payload is the wrapped form, and that is what Send transmits and shows in
    // its "payload" field.
    A.Payload = MsgBmoPayload(A.FlexTo, A.Payload);
}

nlohmann::json Send(CMsgSession& S, const SendArgs& A)
{
    MsgIClient& C = S.Client();
    // The cookie is set before the message is sent, so that the message already goes out under it.
    if (*A.CookieP) C.SetCookie(**A.CookieP);
    const MsgIMsgHead Head(A.Address,
                           A.HasInfo ? std::optional<MsgIMsgInfo>(A.Info) : std::nullopt);
    // The same head and payload serve all three calls; only the meaning of the address differs.
    // Group is the remaining case, as in ToName.
    const MsgIMessageKey Key = A.To == SendTo::Device ? C.QPMsg(&Head, &A.Payload)
                               : A.To == SendTo::Is   ? C.QIMsg(&Head, &A.Payload)
                                                      : C.QGMsg(&Head, &A.Payload);
    return {{"messageKey", MsgKeyJson(Key)},
            {"to", ToName(A.To)},
            {"address", A.Address},
            {"payload", MsgPayloadJson(A.Payload)}};
}

void AddInfoOptions(CLI::App& Command, const std::shared_ptr<SendArgs>& A)
{
    // Wraps a setter into an option callback that also marks the info as present. The generic
    // parameter lets one wrapper serve numbers and enumerations: "--priority 5" calls
    // SetPriority(5) and sets HasInfo. An option added without this wrapper would change Info, yet
    // Send would leave it out unless another option had set the mark.
    auto Info = [A](auto Set) {
        return [A, Set](auto Value) {
            Set(A->Info, Value);
            A->HasInfo = true;
        };
    };
    // An explicit 0 differs from leaving the option out: it still sets HasInfo, so the head then
    // carries an info.
    AddMsgNumber(Command, "--deliver-before", 0, UINT32_MAX,
                 Info([](MsgIMsgInfo& I, uint32_t V) { I.SetDeliverBefore(V); }),
                 "Deliver before this time (Unix seconds; 0: no limit)");
    AddMsgNumber(Command, "--tag", 0, UINT32_MAX,
                 Info([](MsgIMsgInfo& I, uint32_t V) { I.SetMsgTag(V); }), "The message's tag");
    // The range of 0 to 255 is what keeps the cast to uint8_t from losing bits.
    AddMsgNumber(Command, "--priority", 0, 255,
                 Info([](MsgIMsgInfo& I, uint32_t V) { I.SetPriority(uint8_t(V)); }),
                 "Its priority, 0 to 255");
    AddParsedOption<MsgIMsgType>(
        Command, "--type",
        [](const std::string& T) { return QmfEnumFromName(MsgIMsgTypeNames, T); },
        Info([](MsgIMsgInfo& I, MsgIMsgType V) { I.SetMsgType(V); }),
        "one of " + QmfEnumNames(MsgIMsgTypeNames), "Its type: " + QmfEnumNames(MsgIMsgTypeNames))
        ->type_name("TYPE");
    AddParsedOption<MsgIMsgFlag>(
        Command, "--flags", [](const std::string& T) { return MsgParseFlags(MsgIMsgFlagNames, T); },
        Info([](MsgIMsgInfo& I, MsgIMsgFlag V) { I.SetFlags(V); }),
        "a number or names of " + QmfEnumNames(MsgIMsgFlagNames) + " separated by commas",
        "Its flags: a number or names separated by commas (NotifyUponRead,MultipleChoice)")
        ->type_name("LIST");
    AddParsedOption<MsgIServiceLevelFlag>(
        Command, "--service-levels",
        [](const std::string& T) { return MsgParseFlags(MsgIServiceLevelFlagNames, T); },
        Info([](MsgIMsgInfo& I, MsgIServiceLevelFlag V) { I.SetSvcLevelAllowed(V); }),
        "a number or names of " + QmfEnumNames(MsgIServiceLevelFlagNames) + " separated by commas",
        "The networks it may take: a number or names separated by commas (HomeNetwork,Roaming)")
        ->type_name("LIST");
}

} // namespace

void AddMsgSendCommand(CLI::App& Msg, CCliContext& Ctx)
{
    auto A = std::make_shared<SendArgs>();
    // Inside this call the name Send already means the local variable, so the callback needs
    // ::Send to reach the function. A is captured by value in each callback and so lives as long
    // as the command.
    auto* Send = AddSessionCommand<MsgInterface>(
        Msg, Ctx, "send",
        "Send a message to a device (QPMsg), an IS address (QIMsg) or a group (QGMsg) and print "
        "its key",
        [A](CMsgSession& S, const CSecret&) { return ::Send(S, *A); },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            // Printed as device, dot, msn: device 1234 and msn 7 give "message key 1234.7".
            Out << "message key " << Doc["messageKey"]["device"].get<uint32_t>() << "."
                << Doc["messageKey"]["msn"].get<uint32_t>() << '\n';
        },
        [A] { Prepare(*A); });
    AddMsgNumber(
        *Send, "ADDRESS", 1, UINT32_MAX, [A](uint32_t V) { A->Address = V; },
        "The device's primary address, the IS address or the group")
        ->required();
    Send->add_option("TEXT", A->Text, "The message's text (without TEXT and --file: a tone)");
    AddChoiceOption<SendTo>(
        *Send, "--to", {{"device", SendTo::Device}, {"is", SendTo::Is}, {"group", SendTo::Group}},
        [A](SendTo To) { A->To = To; }, "What ADDRESS is (default device)");
    Send->add_option("-f,--file", A->File, "The payload's bytes from FILE (-: standard input)")
        ->type_name("FILE");
    Send->add_flag("--flex", A->Flex,
                   "Send the text or file as a FLEX suite (BMO) payload of plain text");
    // Without allow_extra_args(false) a list option would also take the words after its value: in
    // "--flex-to P:55 1234 hello" it would swallow ADDRESS and TEXT. Repeating the option adds
    // further addresses.
    Send->add_option("--flex-to", A->FlexTo,
                     "An address of the FLEX suite payload, L:TEXT with L the scheme letter E "
                     "(email), P or U (pager), F (fax) or T (phone); repeatable")
        ->allow_extra_args(false)
        ->type_name("L:ADDRESS");
    AddInfoOptions(*Send, A);
    AddMsgCookieOption(*Send, A->CookieP);
    Ctx.CheckWhenSelected(Send, [A] {
        if (A->Text && !A->File.empty())
            throw CLI::ValidationError("TEXT", "give TEXT or --file, not both");
        // Prepare ignores FlexTo unless Flex is set, so without this check the addresses would be
        // dropped silently.
        if (!A->FlexTo.empty() && !A->Flex)
            throw CLI::ValidationError("--flex-to", "addresses are for a --flex payload");
        // Each address is tested on its own, and the first malformed one is named in the error.
        for (const std::string& To : A->FlexTo)
            if (!MsgBmoAddress(To))
                throw CLI::ValidationError("--flex-to", "L:TEXT with L one of E, P, U, F, T, "
                                                        "not '" +
                                                            To + "'");
    });
}
