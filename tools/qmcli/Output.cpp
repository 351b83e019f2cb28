// Text and JSON output of qmcli, and its progress line.
#include "qmcli/Output.h"

#include "qmcli/CliError.h"

#include <cstdio>
#include <ostream>

// Sends results, failures, warnings and raw bytes to two streams while keeping a redrawn progress
// line out of their way. The public printing methods hold m_LineLock while they write, so output
// from several threads does not mix within a call. Before other output, the progress line is
// erased if one is shown; PrintJson and ClearProgress take no lock themselves and rely on the
// caller holding it.
void COutput::PrintJson(const nlohmann::json& Doc)
{
    // Bytes that are not UTF-8 (file contents are outside input) become U+FFFD.
    m_Out << Doc.dump(m_JsonLines ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace)
          << '\n';
}

void COutput::Result(const nlohmann::json& Doc, const std::function<void(std::ostream&)>& Text)
{
    // The lock is held while Text runs and is not recursive, so Text must write only to the stream
    // it is given and not call back into a method that locks.
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    if (m_Json)
        PrintJson(Doc);
    else
        Text(m_Out);
    m_Out.flush();
}

void COutput::Failure(const CCliError& E)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    if (m_Json) {
        // The details are copied so that the message can be added beside them under "error".
        nlohmann::json Error = E.Detail();
        Error["message"] = E.what();
        PrintJson({{"error", Error}});
        m_Out.flush();
        return;
    }
    // Results already written go out before the message, which keeps their order when both streams
    // reach the same terminal.
    m_Out.flush();
    m_Err << "qmcli: " << Printable(E.what()) << '\n';
    if (E.Detail().contains("hint"))
        m_Err << "qmcli: " << Printable(E.Detail()["hint"].get<std::string>()) << '\n';
}

void COutput::Line(const std::string& Text)
{
    if (m_Json) return;
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    m_Out << Printable(Text) << '\n';
    m_Out.flush();
}

void COutput::JsonLine(const nlohmann::json& Doc)
{
    // Progress draws nothing with --json, so there is no progress line to clear here.
    std::lock_guard<std::mutex> Guard(m_LineLock);
    m_Out << Doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    m_Out.flush();
}

void COutput::Warning(const std::string& Text)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    m_Err << "qmcli: warning: " << Printable(Text) << '\n';
}

void COutput::Stats(const std::string& Interface, const std::string& Json)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    m_Err << "qmcli: stats " << Interface << ": " << Json << '\n';
}

void COutput::Data(std::string_view Bytes)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    m_Out.write(Bytes.data(), std::streamsize(Bytes.size()));
    m_Out.flush();
}

void COutput::Usage(std::string_view Text)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
    m_Err.write(Text.data(), std::streamsize(Text.size()));
    m_Err.flush();
}

void COutput::Progress(const std::string& Text)
{
    if (!ShowsProgress()) return;
    std::lock_guard<std::mutex> Guard(m_LineLock);
    // Back to the start of the line, the text, and the rest of the line cleared.
    m_Err << '\r' << Printable(Text) << "\x1B[K";
    m_Err.flush();
    // Tells the next output that a line without a newline is on the terminal and has to be erased
    // first.
    m_ProgressShown = true;
}

void COutput::EndProgress()
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    ClearProgress();
}

void COutput::ClearProgress()
{
    if (!m_ProgressShown) return;
    m_Err << "\r\x1B[K";
    m_Err.flush();
    m_ProgressShown = false;
}

std::string COutput::Printable(std::string_view Raw)
{
    std::string Text;
    Text.reserve(Raw.size());
    for (const char c : Raw) {
        // As a plain char, a byte from 0x80 up could be negative and count as below 0x20;
        // unsigned, the bytes of UTF-8 text pass unchanged. An escape byte, 0x1B, becomes the four
        // characters \x1B, so text cannot steer the terminal.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            char Esc[8];
            std::snprintf(Esc, sizeof Esc, "\\x%02X", u);
            Text += Esc;
        } else {
            Text += c;
        }
    }
    return Text;
}
