// qmcli msg: every operation of the messaging client; qmcli flex and spl: the payload codecs.
#include "qmcli/cmi/CmiCommands.h"

#include "qmcli/Commands.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"

#include <cstdio>

// Assembles the msg, flex and spl command families and supplies the number and cookie options that
// their commands share. AddMsgNumber turns text into a range-checked 32-bit number and hands it to
// the caller's setter, and the cookie option is built on it.
CLI::Option* AddMsgNumber(CLI::App& Command, const std::string& Flags, uint32_t Min, uint32_t Max,
                          std::function<void(uint32_t)> Set, const std::string& Help)
{
    auto Parse = [Min, Max](const std::string& Text) -> std::optional<uint32_t> {
        const std::optional<uint64_t> N = QmcliParseNumber(Text);
        // Compared in 64 bits before narrowing: 0x100000000 is refused instead of wrapping to 0.
        if (!N || *N < Min || *N > Max) return std::nullopt;
        return uint32_t(*N);
    };
    return AddParsedOption<uint32_t>(
               Command, Flags, Parse, std::move(Set),
               "a number from " + std::to_string(Min) + " to " + std::to_string(Max), Help)
        ->type_name("NUMBER");
}

CLI::Option* AddMsgCookieOption(CLI::App& Command, std::shared_ptr<std::optional<uint32_t>> CookieP)
{
    // The minimum of 1 refuses 0 as a cookie. The setter holds its own shared pointer, so the
    // target outlives this call.
    return AddMsgNumber(
        Command, "--cookie", 1, UINT32_MAX, [CookieP](uint32_t C) { *CookieP = C; },
        "Present this session cookie (from msg cookie new) first: reports kept under it come");
}

std::string MsgCookieText(uint32_t Cookie)
{
    // Ten characters and the terminator fit: 26 gives "0x0000001A".
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%08X", Cookie);
    return Text;
}

void AddCmiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Msg = Program.add_subcommand(
        "msg", "Messaging: send, listen, wru, alias, device-alias, cookie, appid, bind, "
               "service-level, subscribe");
    // Requires exactly one subcommand, so a bare "msg" is an error.
    Msg->require_subcommand(1);
    AddMsgSendCommand(*Msg, Ctx);
    AddMsgListenCommand(*Msg, Ctx);
    AddMsgLookupCommands(*Msg, Ctx);
    AddMsgSettingCommands(*Msg, Ctx);
    // Added to Program, not Msg: flex and spl stand beside msg.
    AddFlexCommands(Program, Ctx);
    AddSplCommands(Program, Ctx);
}
