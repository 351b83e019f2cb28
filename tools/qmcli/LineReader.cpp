// The line editor of qmcli shell on a terminal, and plain lines elsewhere.
#include "qmcli/LineReader.h"

#include <CLI/CLI.hpp>

#include <editline/readline.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* PromptP = "qmcli> ";
constexpr int HistoryLines = 1000;

// Completion is a callback without context: the program of the one shell that runs.
const CLI::App* g_ProgramP = nullptr;
std::vector<std::string> g_Candidates;

// The names that may follow the words before the one completed: the subcommands and options of
// the deepest command those words name.
std::vector<std::string> NamesAfter(const std::string& Before)
{
    const CLI::App* AppP = g_ProgramP;
    std::istringstream Words(Before);
    for (std::string Word; Words >> Word;) {
        const std::vector<const CLI::App*> Named =
            AppP->get_subcommands([&Word](const CLI::App* SubP) { return SubP->check_name(Word); });
        if (!Named.empty()) AppP = Named.front();
    }
    std::vector<std::string> Names;
    for (const CLI::App* SubP : AppP->get_subcommands([](const CLI::App*) { return true; }))
        Names.push_back(SubP->get_name());
    for (const CLI::Option* OptionP : AppP->get_options())
        for (const std::string& Long : OptionP->get_lnames())
            Names.push_back("--" + Long);
    return Names;
}

char* NextCandidate(const char* TextP, int State)
{
    static size_t Index = 0;
    if (State == 0) Index = 0;
    while (Index < g_Candidates.size()) {
        const std::string& Name = g_Candidates[Index++];
        if (Name.compare(0, std::strlen(TextP), TextP) == 0) return ::strdup(Name.c_str());
    }
    return nullptr;
}

// Names where there are any; otherwise the editor completes file names.
char** Complete(const char* TextP, int Start, int)
{
    g_Candidates = NamesAfter(std::string(rl_line_buffer, size_t(Start)));
    return g_Candidates.empty() ? nullptr : rl_completion_matches(TextP, NextCandidate);
}

} // namespace

CLineReader::CLineReader(const CLI::App& Program) : m_Terminal(::isatty(STDIN_FILENO) != 0)
{
    if (!m_Terminal) return;
    g_ProgramP = &Program;
    rl_readline_name = "qmcli";
    rl_attempted_completion_function = Complete;
    using_history();
    stifle_history(HistoryLines);
    if (const char* HomeP = std::getenv("HOME")) {
        m_HistoryPath = std::string(HomeP) + "/.qmcli_history";
        read_history(m_HistoryPath.c_str());
    }
}

CLineReader::~CLineReader()
{
    if (!m_Terminal) return;
    if (!m_HistoryPath.empty()) write_history(m_HistoryPath.c_str());
    rl_attempted_completion_function = nullptr;
    g_ProgramP = nullptr;
}

std::optional<std::string> CLineReader::Next()
{
    if (!m_Terminal) {
        std::string Line;
        if (!std::getline(std::cin, Line)) return std::nullopt;
        return Line;
    }
    char* LineP = readline(PromptP);
    if (!LineP) return std::nullopt;
    std::string Line(LineP);
    std::free(LineP);
    if (Line.find_first_not_of(" \t") != std::string::npos) add_history(Line.c_str());
    return Line;
}
