// CLineReader: the lines that qmcli shell reads. From a terminal they come through the line
// editor (libedit), after a prompt, with the history of earlier shells (~/.qmcli_history) and
// the names of commands and options completed with Tab; from anything else they are read as
// plain lines, without a prompt.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

class CLineReader
{
public:
    // Program gives the names that Tab completes; it must outlive the reader.
    explicit CLineReader(const CLI::App& Program);
    // Keeps the history for the next shell.
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // The next line; empty at the end of input.
    std::optional<std::string> Next();

private:
    const bool m_Terminal;
    std::string m_HistoryPath;
};
