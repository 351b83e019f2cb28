// qmcli ssi index, compat, group, errtext: the system values and the server's error texts.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <ostream>

using namespace Tavrin::QuillmorDotNet;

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
            const SsiUserGroupLevel Level = S.Client().VerifyUserAccessGroup();
            const char* NameP = QmfEnumName(SsiUserGroupNames, Level);
            return nlohmann::json{
                {"userGroup", uint32_t(Level)},
                {"name", NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "user group " << Doc["userGroup"];
            if (!Doc["name"].is_null()) Out << " (" << Doc["name"].get<std::string>() << ")";
            Out << '\n';
        });

    auto CodeP = std::make_shared<std::string>();
    auto* ErrText = AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "errtext", "Show the server's text for a result code",
        [CodeP](CSsiSession& S, const CSecret&) {
            char* EndP = nullptr;
            errno = 0;
            const long long Code = std::strtoll(CodeP->c_str(), &EndP, 0);
            if (CodeP->empty() || *EndP != '\0' || errno != 0)
                throw CCliError("code '" + *CodeP + "': a number (0x for hexadecimal)");
            return nlohmann::json{{"code", Code}, {"text", S.Client().GetErrorText(Code)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << SsiHex8(Doc["code"].get<int64_t>()) << ": "
                << COutput::Printable(Doc["text"].get<std::string>()) << '\n';
        });
    ErrText->add_option("CODE", *CodeP, "Result code (0x for hexadecimal)")->required();
}
