// qmcli ssi alarms: the current alarms listed, one cleared, a test alarm raised.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

void AddSsiAlarmCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    auto* Alarms = Ssi.add_subcommand("alarms", "Alarms: list, clear, test");
    Alarms->require_subcommand(1);
    AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "list", "List the current alarms",
        [](CSsiSession& S, const CSecret&) {
            nlohmann::json List = nlohmann::json::array();
            for (const SsiAlarmData& A : S.Client().GetCurrentAlarms())
                List.push_back(SsiAlarmJson(A));
            return nlohmann::json{{"alarms", List}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            if (Doc["alarms"].empty()) Out << "no alarms\n";
            for (const nlohmann::json& A : Doc["alarms"]) {
                const nlohmann::json& Level = A["levelName"];
                const nlohmann::json& Module = A["moduleName"];
                Out << A["codeHex"].get<std::string>() << "  "
                    << (Module.is_null() ? std::to_string(A["module"].get<uint32_t>())
                                         : Module.get<std::string>())
                    << "/" << A["location"] << "  "
                    << (Level.is_null() ? std::to_string(A["level"].get<uint32_t>())
                                        : Level.get<std::string>())
                    << "  x" << A["count"] << "  created " << A["created"] << " changed "
                    << A["changed"] << '\n';
            }
        });

    auto KeyP = std::make_shared<std::vector<std::string>>();
    auto* Clear = AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "clear", "Clear an alarm, given by its text key or code, module, location",
        [KeyP](CSsiSession& S, const CSecret&) {
            const std::optional<AlarmKey> Key = SsiParseKey(*KeyP);
            if (!Key)
                throw CCliError("an alarm is given as its 12-digit key (such as 0000001a0203) "
                                "or as CODE MODULE LOCATION");
            S.Client().ClearAlarm(*Key);
            return nlohmann::json{{"cleared", SsiKeyJson(*Key)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            const nlohmann::json& K = Doc["cleared"];
            Out << "cleared alarm " << K["codeHex"].get<std::string>() << ' '
                << (K["moduleName"].is_null() ? std::to_string(K["module"].get<uint32_t>())
                                              : K["moduleName"].get<std::string>())
                << '/' << K["location"] << '\n';
        });
    Clear->add_option("KEY", *KeyP, "KEY, or CODE MODULE LOCATION (numbers: 0x for hexadecimal)")
        ->required()
        ->expected(1, 3);

    auto LevelP = std::make_shared<std::string>();
    auto* Test = AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "test", "Raise a test alarm of a level",
        [LevelP](CSsiSession& S, const CSecret&) {
            const std::optional<SsiAlarmLevel> Level = SsiParseLevel(*LevelP);
            if (!Level)
                throw CCliError("level '" + *LevelP + "': one of " +
                                QmfEnumNames(SsiAlarmLevelNames) + " or " + SsiLevelNumbers());
            S.Client().SetTestAlarm(*Level);
            return nlohmann::json{{"level", uint32_t(*Level)},
                                  {"levelName", QmfEnumName(SsiAlarmLevelNames, *Level)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "raised a test alarm of level " << Doc["levelName"].get<std::string>() << '\n';
        });
    Test->add_option("LEVEL", *LevelP,
                     QmfEnumNames(SsiAlarmLevelNames) + ", or " + SsiLevelNumbers())
        ->required();
}
