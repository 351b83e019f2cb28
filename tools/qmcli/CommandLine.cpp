// Reading qmcli's command line and running the command it selects.
#include "qmcli/CommandLine.h"

#include "Qmf/CQmfException.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace {

// A word where a command was expected is named as the unknown command it is.
std::string UsageMessage(const CLI::App& Program, const CLI::ParseError& E)
{
    // At each level this follows the first subcommand that was matched, so the message is judged
    // at the innermost command the words reached.
    const CLI::App* DeepestP = &Program;
    while (!DeepestP->get_subcommands().empty())
        DeepestP = DeepestP->get_subcommands().front();
    const std::vector<std::string> Left = DeepestP->remaining();
    // Leftover words mean an unknown command only where a subcommand is required; extra words
    // after a command that needs none keep CLI11's own message.
    if (DeepestP->get_require_subcommand_min() > 0 && !Left.empty())
        return "unknown command '" + Left.front() + "'";
    return E.what();
}

} // namespace

CCommandLine::CCommandLine(CCliContext& Ctx)
    : m_Ctx(Ctx), m_Program("Command-line client of the Quillmor library.", "qmcli")
{
    m_Program.footer(
        "The password of a connection is read from the environment variable QUILLMOR_PASSWORD,\n"
        "or asked on the terminal without echo; it is never given on the command line.\n"
        "Exit codes: 0 success, 1 the command failed or the server refused it, 2 the command\n"
        "line is wrong, 3 no connection could be made.");
    m_Program.set_version_flag("--version", "qmcli " QM_VERSION);
    // One subcommand exactly. This also makes the minimum that UsageMessage tests nonzero at the
    // top, so "qmcli foo" is reported as "unknown command 'foo'".
    m_Program.require_subcommand(1);
    AddQmcliCommands(m_Program, m_Ctx);
}

std::optional<int> CCommandLine::Parse(const std::vector<std::string>& Args,
                                       const std::string& Where)
{
    COutput& Output = m_Ctx.Output();
    if (Args.empty()) {
        Output.Usage(m_Program.help());
        return QmcliExitUsage;
    }
    // CLI11 takes the words last first.
    std::vector<std::string> Reversed(Args.rbegin(), Args.rend());
    // The help and version exceptions derive from CLI::ParseError, so their handlers must stay
    // ahead of that one, or asking for help would end as a usage error.
    try {
        m_Program.parse(Reversed);
    } catch (const CLI::CallForHelp&) {
        Output.Help(m_Program.help());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        Output.Help(m_Program.help("", CLI::AppFormatMode::All));
        return 0;
    } catch (const CLI::CallForVersion& E) {
        Output.Help(std::string(E.what()) + "\n");
        return 0;
    } catch (const CLI::ParseError& E) {
        Output.Usage("qmcli: " + (Where.empty() ? "" : Where + ": ") + UsageMessage(m_Program, E) +
                     "\nRun 'qmcli --help' for the commands and options.\n");
        return QmcliExitUsage;
    }
    // Reached only when the words parsed, so help and usage errors are printed before this line's
    // Json option takes effect.
    m_Ctx.Output().SetJson(m_Ctx.Options().Json);
    return std::nullopt;
}

int CCommandLine::Run()
{
    CCliContext& Ctx = m_Ctx;
    COutput& Output = Ctx.Output();
    const std::string Name = "qmcli " + Ctx.CommandName();
    try {
        // A command inside a script opens no log file and writes to the log of its context as it
        // is.
        if (!Ctx.InScript() && !Ctx.Options().LogFile.empty())
            Ctx.Log().Open(Ctx.Options().LogFile);
        Ctx.Log().Write('i', Name);
        // Reset before the action, which may then set a nonzero code of its own and still return
        // normally.
        Ctx.SetExitCode(0);
        Ctx.Action()();
        Ctx.Log().Write('i', Name + ": done");
        return Ctx.ExitCode();
    } catch (const CCliError& E) {
        Ctx.Log().Write('e', Name + " failed: " + E.what());
        Output.Failure(E);
        return E.ExitCode();
    } catch (const CQmfException& E) {
        const CCliError Failure = CCliError::FromNative(E, "");
        Ctx.Log().Write('e', Name + " failed: " + Failure.what());
        Output.Failure(Failure);
    } catch (const std::bad_alloc&) {
        Output.Failure(CCliError("out of memory"));
    }
    // A library exception and a failed allocation both end here, while a CCliError returns the
    // exit code it carries.
    return QmcliExitFailure;
}
