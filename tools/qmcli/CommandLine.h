// CCommandLine: qmcli's command line read into a context (every command family on one program),
// and the selected command run, its failure shown and turned into an exit code. qmcli itself
// reads one; qmcli run and qmcli shell read one for each command of a script.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

class CCliContext;

class CCommandLine
{
public:
    explicit CCommandLine(CCliContext& Ctx);
    CCommandLine(const CCommandLine&) = delete;
    CCommandLine& operator=(const CCommandLine&) = delete;

    // Reads Args, the words after "qmcli". Empty when it selects a command to run; otherwise
    // the exit code, with what it printed: help or the version (0), or a usage error (2) on
    // standard error, named by Where ("script.txt:3") when given. No words at all print the
    // usage as an error.
    std::optional<int> Parse(const std::vector<std::string>& Args, const std::string& Where = "");
    // Runs the command that Parse selected: 0, or its failure shown and its exit code.
    int Run();

    const CLI::App& Program() const { return m_Program; }

private:
    CCliContext& m_Ctx;
    CLI::App m_Program;
};
