// qmcli run and qmcli shell: commands one per line, in one run whose sessions they share, so that
// what a command leaves on the server (a lock, a watch) is there for the next.
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/CommandLine.h"
#include "qmcli/Commands.h"
#include "qmcli/LineReader.h"

#include <CLI/CLI.hpp>

#include <wordexp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

// One command of a script: a command line of its own, in a context that shares the run's.
class CScriptCommand
{
public:
    explicit CScriptCommand(CCliContext& Run) : m_Ctx(Run), m_Line(m_Ctx) {}

    std::optional<int> Parse(const std::vector<std::string>& Words, const std::string& Where)
    {
        return m_Line.Parse(Words, Where);
    }
    int Run() { return m_Line.Run(); }

private:
    CCliContext m_Ctx;
    CCommandLine m_Line;
};

bool HoldsNoCommand(const std::string& Line)
{
    const size_t First = Line.find_first_not_of(" \t\r");
    return First == std::string::npos || Line[First] == '#';
}

// The words of Line as the shell splits them (quotes, backslashes, ~, $VARIABLES, wildcards),
// without running anything; CCliError (a usage error) for a line that does not split.
std::vector<std::string> Words(const std::string& Line)
{
    wordexp_t Expanded{};
    const int Rc = ::wordexp(Line.c_str(), &Expanded, WRDE_NOCMD);
    if (Rc != 0) {
        if (Rc == WRDE_NOSPACE) ::wordfree(&Expanded);
        throw CCliError::Usage(Rc == WRDE_BADCHAR ? "quote the characters | & ; < > ( ) { }"
                               : Rc == WRDE_CMDSUB
                                   ? "commands are not run inside a line: $( ) and ` `"
                                   : "a quote is not closed");
    }
    std::vector<std::string> List(Expanded.we_wordv, Expanded.we_wordv + Expanded.we_wordc);
    ::wordfree(&Expanded);
    return List;
}

// The lines of a script file, or of standard input for "-".
std::vector<std::string> ScriptLines(const std::string& Path)
{
    std::ifstream File;
    if (Path != "-") {
        File.open(Path);
        if (!File) throw CCliError(Path + ": " + std::strerror(errno), {{"file", Path}});
    }
    std::istream& In = Path == "-" ? std::cin : File;
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

// Reads every command of the script first, so that a wrong line stops it before anything runs,
// then runs them in order up to the first that fails, whose exit code the run takes.
void RunScript(CCliContext& Ctx, const std::string& Path)
{
    const std::vector<std::string> Lines = ScriptLines(Path);
    const std::string Name = Path == "-" ? "standard input" : Path;
    std::vector<std::unique_ptr<CScriptCommand>> Commands;
    for (size_t n = 0; n < Lines.size(); ++n) {
        if (HoldsNoCommand(Lines[n])) continue;
        const std::string Where = Name + ":" + std::to_string(n + 1);
        auto CommandP = std::make_unique<CScriptCommand>(Ctx);
        std::optional<int> Exit;
        try {
            Exit = CommandP->Parse(Words(Lines[n]), Where);
        } catch (const CCliError& E) {
            Ctx.Output().Usage("qmcli: " + Where + ": " + E.what() + "\n");
            Exit = E.ExitCode();
        }
        // Help and the version are shown as the line is read.
        if (Exit && *Exit != 0) return Ctx.SetExitCode(*Exit);
        if (!Exit) Commands.push_back(std::move(CommandP));
    }
    for (const std::unique_ptr<CScriptCommand>& CommandP : Commands)
        if (const int Exit = CommandP->Run(); Exit != 0) return Ctx.SetExitCode(Exit);
}

// Reads and runs one command a line until the input ends or a line says exit; the shell takes
// the exit code of the last command.
void RunShell(CCliContext& Ctx)
{
    CCliContext Completion(Ctx);
    const CCommandLine Names(Completion);
    CLineReader Reader(Names.Program());
    int Last = 0;
    while (const std::optional<std::string> Line = Reader.Next()) {
        if (HoldsNoCommand(*Line)) continue;
        try {
            std::vector<std::string> Args = Words(*Line);
            if (Args.empty()) continue;
            if (Args.front() == "exit" || Args.front() == "quit") break;
            if (Args.front() == "help") Args = {"--help"};
            CScriptCommand Command(Ctx);
            const std::optional<int> Exit = Command.Parse(Args, "");
            Last = Exit ? *Exit : Command.Run();
        } catch (const CCliError& E) {
            Ctx.Output().Usage(std::string("qmcli: ") + E.what() + "\n");
            Last = E.ExitCode();
        }
    }
    Ctx.SetExitCode(Last);
}

} // namespace

void AddScriptCommands(CLI::App& Program, CCliContext& Ctx)
{
    // A script's commands run in the script's run.
    if (Ctx.InScript()) return;
    auto* Run = Program.add_subcommand(
        "run", "Run the commands of a file (one a line; # comments), in one session per "
               "interface, host, module, transport and user; stop at the first that fails");
    auto PathP = std::make_shared<std::string>();
    Run->add_option("FILE", *PathP, "Script file, or - for standard input")->required();
    Ctx.OnSelected(Run, [&Ctx, PathP] { RunScript(Ctx, *PathP); });

    auto* Shell = Program.add_subcommand(
        "shell", "Read commands and run them as they come, in one session per interface, host, "
                 "module, transport and user (exit or end of input ends it)");
    Ctx.OnSelected(Shell, [&Ctx] { RunShell(Ctx); });
}
