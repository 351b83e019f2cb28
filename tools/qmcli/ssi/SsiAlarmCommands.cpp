// qmcli ssi alarms: the current alarms listed, one cleared, a test alarm raised.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

void AddList(CLI::App& Alarms, CCliContext& Ctx)
{
    // The first function talks to the client and returns a JSON document, the second writes text
    // from that document alone. Whatever the text needs must therefore be in the JSON.
    AddSessionCommand<SsiInterface>(
        Alarms, Ctx, "list", "List the current alarms, each with the key that clear takes",
        [](CSsiSession& S, const CSecret&) {
            // Starts as an array so that a system without alarms still gives "alarms": [], which
            // the text function tests with empty().
            nlohmann::json List = nlohmann::json::array();
            for (const SsiAlarmData& A : S.Client().GetCurrentAlarms())
                List.push_back(SsiAlarmJson(A));
            return nlohmann::json{{"alarms", List}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            if (Doc["alarms"].empty()) Out << "no alarms\n";
            for (const nlohmann::json& A : Doc["alarms"])
                Out << SsiAlarmText(A) << '\n';
        });
}

void AddClear(CLI::App& Alarms, CCliContext& Ctx)
{
    // Words is what the command line gave, Key what the check below makes of it.
    struct Args
    {
        std::vector<std::string> Words;
        std::optional<AlarmKey> Key;
    };
    // Parsing and the command itself run after AddClear has returned, so the arguments live in a
    // shared object that the functions hold.
    auto A = std::make_shared<Args>();
    auto* Clear = AddSessionCommand<SsiInterface>(
        Alarms, Ctx, "clear", "Clear an alarm, given by its key or by code, module and location",
        [A](CSsiSession& S, const CSecret&) {
            // Key is dereferenced without a test: the check registered below must have run first,
            // and it throws when Words make no key.
            S.Client().ClearAlarm(*A->Key);
            return nlohmann::json{{"cleared", SsiKeyJson(*A->Key)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "cleared alarm " << SsiKeyText(Doc["cleared"]) << '\n';
        });
    // One word is a key and three are code, module and location. Two also pass this count, so
    // SsiParseKey has to judge them.
    Clear->add_option("KEY", A->Words, "KEY, or CODE MODULE LOCATION (numbers: 0x for hexadecimal)")
        ->required()
        ->expected(1, 3);
    Ctx.CheckWhenSelected(Clear, [A] {
        A->Key = SsiParseKey(A->Words);
        if (!A->Key)
            throw CLI::ValidationError("KEY", "an alarm is given as its 12-digit key (such as "
                                              "0000001a0203) or as CODE MODULE LOCATION");
    });
}

void AddTest(CLI::App& Alarms, CCliContext& Ctx)
{
    // Holds the zero value until LEVEL is parsed. The option is required, so the command does not
    // run with that initial value.
    auto LevelP = std::make_shared<SsiAlarmLevel>();
    auto* Test = AddSessionCommand<SsiInterface>(
        Alarms, Ctx, "test", "Raise a test alarm of a level",
        [LevelP](CSsiSession& S, const CSecret&) {
            S.Client().SetTestAlarm(*LevelP);
            return nlohmann::json{{"level", QmcliEnumJson(SsiAlarmLevelNames, *LevelP)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "raised a test alarm of level " << QmcliEnumText(Doc["level"]) << '\n';
        });
    // SsiParseLevel turns the word into a level and the callback stores it where the command above
    // reads it. Names and numbers are both accepted.
    AddParsedOption<SsiAlarmLevel>(
        *Test, "LEVEL", SsiParseLevel, [LevelP](SsiAlarmLevel Level) { *LevelP = Level; },
        "one of " + QmfEnumNames(SsiAlarmLevelNames) + " or " + SsiLevelNumbers(),
        QmfEnumNames(SsiAlarmLevelNames) + ", or " + SsiLevelNumbers())
        ->required();
}

} // namespace

void AddSsiAlarmCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    auto* Alarms = Ssi.add_subcommand("alarms", "Alarms: list, clear, test");
    // Needs exactly one of the subcommands, so "alarms" alone is a usage error.
    Alarms->require_subcommand(1);
    AddList(*Alarms, Ctx);
    AddClear(*Alarms, Ctx);
    AddTest(*Alarms, Ctx);
}
