// qmcli ssi index, compat, group, errtext: the system values and the server's error texts.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiSession.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

// Registers four subcommands that each fetch one value through a session's client. Each is a pair
// of functions: the first asks the server and returns a JSON document, the second prints text from
// that document alone, so a member renamed in one must be renamed in the other. Only errtext takes
// an argument, which reaches its first function through shared state.
void AddSsiValueCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "index", "Show the computer index of the server",
        [](CSsiSession& S, const CSecret&) {
            return nlohmann::json{{"computerIndex", S.Client().GetComputerIndex()}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "computer index " << Doc["computerIndex"] << '\n';
        });
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "compat", "Show the server's compatibility number",
        [](CSsiSession& S, const CSecret&) {
            return nlohmann::json{{"compatibilityNumber", S.Client().GetCompatibilityNumber()}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "compatibility number " << Doc["compatibilityNumber"] << '\n';
        });
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "group", "Show the user group of the logged-in user",
        [](CSsiSession& S, const CSecret&) {
            return nlohmann::json{{"userGroup", QmcliEnumJson(SsiUserGroupNames,
                                                              S.Client().VerifyUserAccessGroup())}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            const nlohmann::json& Group = Doc["userGroup"];
            Out << "user group " << Group["value"];
            // A group whose number has no name carries no string here, and get<std::string>()
            // would throw on it, so then only the number is shown.
            if (Group["name"].is_string()) Out << " (" << Group["name"].get<std::string>() << ")";
            Out << '\n';
        });

    // Shared because both lambdas that use it run after this function has returned: the option's
    // setter writes the code while the command line is read, and the command reads it later.
    auto CodeP = std::make_shared<uint32_t>();
    auto* ErrText = AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "errtext", "Show the server's text for a result code",
        [CodeP](CSsiSession& S, const CSecret&) {
            // Supplies the "hex" member that the printing function reads; only "text" comes from
            // the server.
            nlohmann::json Doc = QmcliCodeJson(*CodeP);
            Doc["text"] = S.Client().GetErrorText(*CodeP);
            return Doc;
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << Doc["hex"].get<std::string>() << ": "
                << COutput::Printable(Doc["text"].get<std::string>()) << '\n';
        });
    AddParsedOption<uint32_t>(
        *ErrText, "CODE",
        [](const std::string& Text) -> std::optional<uint32_t> {
            const std::optional<uint64_t> V = QmcliParseNumber(Text);
            // Checked before narrowing: 0x100000005 would otherwise be cut to 5 and show the text
            // of another code.
            if (!V || *V > 0xFFFFFFFF) return std::nullopt;
            return uint32_t(*V);
        },
        [CodeP](uint32_t Code) { *CodeP = Code; }, "a 32-bit code (0x for hexadecimal)",
        "Result code (0x for hexadecimal)")
        ->required();
}
