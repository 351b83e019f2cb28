// Text and JSON output of qmcli.
#include "qmcli/Output.h"

#include "qmcli/CliError.h"

#include <cstdio>
#include <ostream>

void COutput::PrintJson(const nlohmann::json& Doc)
{
    // Bytes that are not UTF-8 (file contents are outside input) become U+FFFD.
    m_Out << Doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void COutput::Result(const nlohmann::json& Doc, const std::function<void(std::ostream&)>& Text)
{
    if (m_Json)
        PrintJson(Doc);
    else
        Text(m_Out);
    m_Out.flush();
}

void COutput::Failure(const CCliError& E)
{
    if (m_Json) {
        nlohmann::json Error = E.Detail();
        Error["message"] = E.what();
        PrintJson({{"error", Error}});
        m_Out.flush();
    } else {
        m_Err << "qmcli: " << Printable(E.what()) << '\n';
    }
}

void COutput::Line(const std::string& Text)
{
    if (m_Json) return;
    std::lock_guard<std::mutex> Guard(m_LineLock);
    m_Out << Printable(Text) << '\n';
    m_Out.flush();
}

void COutput::JsonLine(const nlohmann::json& Doc)
{
    std::lock_guard<std::mutex> Guard(m_LineLock);
    m_Out << Doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    m_Out.flush();
}

void COutput::Warning(const std::string& Text)
{
    m_Err << "qmcli: warning: " << Printable(Text) << '\n';
}

std::string COutput::Printable(std::string_view Raw)
{
    std::string Text;
    Text.reserve(Raw.size());
    for (const char c : Raw) {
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
