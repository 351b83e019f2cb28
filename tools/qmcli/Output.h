// COutput: how a command's result or failure is shown: as text for people, or with --json as one
// JSON document on standard output.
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
    COutput(std::ostream& Out, std::ostream& Err) : m_Out(Out), m_Err(Err) {}

    void SetJson(bool Json) { m_Json = Json; }
    bool Json() const { return m_Json; }

    // With --json prints Doc; otherwise lets Text write the text form.
    void Result(const nlohmann::json& Doc, const std::function<void(std::ostream&)>& Text);
    // With --json {"error": {"message": ..., details}} on standard output; otherwise
    // "qmcli: <message>" on standard error.
    void Failure(const CCliError& E);
    // A line of progress of a command that runs for a while, printed at once; nothing with
    // --json (the command's JSON result tells the same). Any thread.
    void Line(const std::string& Text);
    // One compact JSON document on a line of its own, printed at once (for commands that report
    // as they go, with --json). Any thread.
    void JsonLine(const nlohmann::json& Doc);
    // A warning that does not change the result; always on standard error.
    void Warning(const std::string& Text);

    // Text from files and servers as it may be shown on a terminal: control characters other
    // than tab become \xNN.
    static std::string Printable(std::string_view Raw);

private:
    void PrintJson(const nlohmann::json& Doc);

    std::ostream& m_Out;
    std::ostream& m_Err;
    bool m_Json = false;
    std::mutex m_LineLock;
};
