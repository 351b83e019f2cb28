// The record of what a public client raised, as lines.
#include "support/CRaisedLines.h"

#include <algorithm>

using namespace Tavrin::QuillmorDotNet;

namespace QmTest {

// Turns the client's connection events into lines and lets a test wait for them. The handlers keep
// a pointer to this record and are not taken off again, so it must live for as long as the client
// can raise events. Lines stay until Clear, so a wait is satisfied at once by a matching line that
// came earlier.
CRaisedLines::CRaisedLines(QuillmorClient& Client)
{
    Client.ConnectEvent.Add([this](QuillmorClient&, auto&) { Add("ConnectEvent"); });
    Client.BreakEvent.Add([this](QuillmorClient&, auto&) { Add("BreakEvent"); });
    Client.DisconnectEvent.Add([this](QuillmorClient&, auto&) { Add("DisconnectEvent"); });
}

void CRaisedLines::Add(const std::string& Line)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Lines.push_back(Line);
    m_Cv.notify_all();
}

std::vector<std::string> CRaisedLines::Lines() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Lines;
}

bool CRaisedLines::WaitCount(size_t Count, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    // Counts from the last Clear, including lines that came before the call.
    return m_Cv.wait_for(Guard, Deadline, [&] { return m_Lines.size() >= Count; });
}

bool CRaisedLines::WaitFor(const std::string& Line, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    return m_Cv.wait_for(Guard, Deadline, [&] {
        return std::find(m_Lines.begin(), m_Lines.end(), Line) != m_Lines.end();
    });
}

std::string CRaisedLines::WaitPrefix(const std::string& Prefix, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    std::string Found;
    m_Cv.wait_for(Guard, Deadline, [&] {
        for (const std::string& Line : m_Lines)
            if (Line.compare(0, Prefix.size(), Prefix) == 0) {
                Found = Line;
                return true;
            }
        return false;
    });
    // Still empty when the deadline passed without a match.
    return Found;
}

void CRaisedLines::Clear()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Lines.clear();
}

} // namespace QmTest
