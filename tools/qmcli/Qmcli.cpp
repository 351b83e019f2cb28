// qmcli's command line, the run of the selected command, and the mapping of failures to exit
// codes and messages.
#include "qmcli/Qmcli.h"

#include "Qmf/CQmfException.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"

#include <CLI/CLI.hpp>

#include <new>
#include <ostream>

namespace {

// A word where a command was expected is named as the unknown command it is.
std::string UsageMessage(const CLI::App& Program, const CLI::ParseError& E)
{
    const CLI::App* DeepestP = &Program;
    while (!DeepestP->get_subcommands().empty())
        DeepestP = DeepestP->get_subcommands().front();
    const std::vector<std::string> Left = DeepestP->remaining();
    if (DeepestP->get_require_subcommand_min() > 0 && !Left.empty())
        return "unknown command '" + Left.front() + "'";
    return E.what();
}

int RunSelected(CCliContext& Ctx)
{
    COutput& Output = Ctx.Output();
    if (!Ctx.Action()) {
        Output.Failure(CCliError("no command selected; run 'qmcli --help'"));
        return QmcliExitUsage;
    }
    try {
        if (!Ctx.Options().LogFile.empty()) Ctx.Log().Open(Ctx.Options().LogFile);
        Ctx.Log().Write('i', "qmcli " + Ctx.CommandName());
        Ctx.Action()();
        Ctx.Log().Write('i', "qmcli " + Ctx.CommandName() + ": done");
        return 0;
    } catch (const CCliError& E) {
        Ctx.Log().Write('e', "qmcli " + Ctx.CommandName() + " failed: " + E.what());
        Output.Failure(E);
    } catch (const CQmfException& E) {
        const CCliError Failure = CCliError::FromNative(E, "");
        Ctx.Log().Write('e', "qmcli " + Ctx.CommandName() + " failed: " + Failure.what());
        Output.Failure(Failure);
    } catch (const std::bad_alloc&) {
        Output.Failure(CCliError("out of memory"));
    }
    return QmcliExitFailure;
}

} // namespace

int RunQmcli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err)
{
    CLI::App Program("Command-line client of the Quillmor library.", "qmcli");
    Program.footer(
        "The password of a connection is read from the environment variable QUILLMOR_PASSWORD,\n"
        "or asked on the terminal without echo; it is never given on the command line.\n"
        "Exit codes: 0 success, 1 the command failed, 2 the command line is wrong.");
    Program.require_subcommand(1);
    CCliContext Ctx(Out, Err);
    AddQmcliCommands(Program, Ctx);
    try {
        Program.parse(argc, argv);
    } catch (const CLI::CallForHelp& E) {
        return Program.exit(E, Out, Err);
    } catch (const CLI::CallForAllHelp& E) {
        return Program.exit(E, Out, Err);
    } catch (const CLI::ParseError& E) {
        Err << "qmcli: " << UsageMessage(Program, E)
            << "\nRun 'qmcli --help' for the commands and options.\n";
        return QmcliExitUsage;
    }
    Ctx.Output().SetJson(Ctx.Options().Json);
    return RunSelected(Ctx);
}
