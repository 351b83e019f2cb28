// COutput: how a command's result or failure is shown: as text for people, or with --json as
// JSON on standard output (one indented document for a command of its own, one document a line
// for the commands of qmcli run and qmcli shell); and the progress line of long work.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

class CCliError;

class COutput
{
public:
    // Terminal: standard output and standard error are both terminals, so a progress line may
    // be drawn.
    COutput(std::ostream& Out, std::ostream& Err, bool Terminal = false)
        : m_Out(Out), m_Err(Err), m_Terminal(Terminal)
    {
    }
    // The output of a command of Parent's script: the same streams and terminal.
    explicit COutput(const COutput& Parent) : COutput(Parent.m_Out, Parent.m_Err, Parent.m_Terminal)
    {
    }

    void SetJson(bool Json) { m_Json = Json; }
    bool Json() const { return m_Json; }
    // Every JSON document on a line of its own.
    void SetJsonLines(bool Lines) { m_JsonLines = Lines; }

    // With --json prints Doc; otherwise lets Text write the text form.
    void Result(const nlohmann::json& Doc, const std::function<void(std::ostream&)>& Text);
    // With --json {"error": {"message": ..., details}} on standard output; otherwise
    // "qmcli: <message>" on standard error, and the error's hint on a line of its own.
    void Failure(const CCliError& E);
    // A line of progress of a command that runs for a while, printed at once; nothing with
    // --json (the command's JSON result tells the same). Any thread.
    void Line(const std::string& Text);
    // One compact JSON document on a line of its own, printed at once (for commands that report
    // as they go, with --json). Any thread.
    void JsonLine(const nlohmann::json& Doc);
    // A warning that does not change the result; always on standard error.
    void Warning(const std::string& Text);
    // "qmcli: stats <Interface>: <Json>" on standard error (--stats).
    void Stats(const std::string& Interface, const std::string& Json);
    // Bytes as they are on standard output: a file written to "-".
    void Data(std::string_view Bytes);
    // Help and version texts on standard output, usage texts on standard error, as they are.
    void Help(std::string_view Text) { Data(Text); }
    void Usage(std::string_view Text);

    // Whether a progress line is drawn: on a terminal, without --json.
    bool ShowsProgress() const { return m_Terminal && !m_Json; }
    // Draws Text as the progress line on standard error, in place of the one before; nothing
    // unless ShowsProgress(). Any thread.
    void Progress(const std::string& Text);
    // Removes the progress line.
    void EndProgress();

    // Text from files and servers as it may be shown on a terminal: control characters other
    // than tab become \xNN.
    static std::string Printable(std::string_view Raw);

private:
    void PrintJson(const nlohmann::json& Doc);
    // Under m_LineLock.
    void ClearProgress();

    std::ostream& m_Out;
    std::ostream& m_Err;
    const bool m_Terminal;
    bool m_Json = false;
    bool m_JsonLines = false;
    bool m_ProgressShown = false;
    std::mutex m_LineLock;
};
