// qmcli ssi passwd, pause, resume, failback: the password of the logged-in user and the control
// of the system.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/Password.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiSession.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

constexpr const char NewPasswordEnvVar[] = "QUILLMOR_NEW_PASSWORD";

// The new password: from QUILLMOR_NEW_PASSWORD, or asked twice on the terminal.
CSecret NewPassword()
{
    // A variable that is set wins over the terminal, which lets scripts run without a prompt. Set
    // but empty still counts as set, as getenv then returns a pointer to an empty string.
    if (const char* EnvP = std::getenv(NewPasswordEnvVar)) return CSecret(EnvP);
    std::optional<CSecret> FirstP = ReadHiddenLine("New password: ");
    if (!FirstP)
        throw CCliError(std::string("no new password: set ") + NewPasswordEnvVar +
                        " or run on a terminal");
    // A second entry that can't be read is treated like one that differs. Both throw before
    // ChangePassword is reached.
    const std::optional<CSecret> AgainP = ReadHiddenLine("New password again: ");
    if (!AgainP || AgainP->Text() != FirstP->Text())
        throw CCliError("the new passwords differ; nothing was changed");
    // Without the move the password would be copied, since the optional's content is not itself a
    // local variable.
    return std::move(*FirstP);
}

void AddPasswd(CLI::App& Ssi, CCliContext& Ctx)
{
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "passwd",
        "Change the password of the logged-in user (the new one from QUILLMOR_NEW_PASSWORD or "
        "asked on the terminal)",
        [&Ctx](CSsiSession& S, const CSecret& Old) {
            // Asked inside the operation, so the session is already there when the prompt appears.
            // The secret handed in serves as the old password, and neither password goes into the
            // JSON.
            const CSecret New = NewPassword();
            S.Client().ChangePassword(Old.Text(), New.Text());
            return nlohmann::json{{"user", Ctx.Options().User}, {"changed", true}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "password of " << COutput::Printable(Doc["user"].get<std::string>())
                << " changed\n";
        });
}

void AddControl(CLI::App& Ssi, CCliContext& Ctx, const std::string& Name, const std::string& Help,
                void (SsiClient::*Operation)())
{
    // Serves client operations that take no arguments and return nothing. Name and Operation are
    // captured by value because the function runs after AddControl has returned.
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, Name, Help,
        [Name, Operation](CSsiSession& S, const CSecret&) {
            (S.Client().*Operation)();
            // The 0 is fixed: this line is reached only when the operation has not thrown.
            return nlohmann::json{{"command", Name}, {"result", QmcliCodeJson(0)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << Doc["command"].get<std::string>() << ": done\n";
        });
}

} // namespace

void AddSsiControlCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    AddPasswd(Ssi, Ctx);
    AddControl(Ssi, Ctx, "pause", "Pause the system", &SsiClient::SystemPause);
    AddControl(Ssi, Ctx, "resume", "Resume the paused system", &SsiClient::SystemResume);
    AddControl(Ssi, Ctx, "failback", "Fail back to the primary computers", &SsiClient::FailBack);
}
