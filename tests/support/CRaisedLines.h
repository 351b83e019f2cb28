// A record of what a public client raised, as lines waited for with deadlines: its connection
// events ("ConnectEvent", "BreakEvent", "DisconnectEvent"), and the lines an interface's record
// adds for its own events.
#pragma once

#include "Tavrin/QuillmorClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace QmTest {

class CRaisedLines
{
public:
    explicit CRaisedLines(Tavrin::QuillmorDotNet::QuillmorClient& Client);
    CRaisedLines(const CRaisedLines&) = delete;
    CRaisedLines& operator=(const CRaisedLines&) = delete;

    void Add(const std::string& Line);
    std::vector<std::string> Lines() const;
    // Waits until Count lines have come.
    bool WaitCount(size_t Count, std::chrono::milliseconds Deadline = std::chrono::seconds(10));
    bool WaitFor(const std::string& Line,
                 std::chrono::milliseconds Deadline = std::chrono::seconds(10));

    // Waits until a line starts with Prefix, and gives the first one.
    std::string WaitPrefix(const std::string& Prefix,
                           std::chrono::milliseconds Deadline = std::chrono::seconds(10));
    // Forgets the lines so far.
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::vector<std::string> m_Lines;
};

} // namespace QmTest
