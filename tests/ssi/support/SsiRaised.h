// A record of what a system status client raised: its connection and system status events as
// lines, waited for with deadlines.
#pragma once

#include "Tavrin/SsiClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace QmTest {

// Everything the client raised, as lines such as "FileEvent system 4 7" (name, action, data
// version), "ModuleEvent 3 3", "AlarmEvent 2", "SystemBackupEvent 0".
class CRaised
{
public:
    explicit CRaised(Tavrin::QuillmorDotNet::SsiClient& Client);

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

    // The alarms of the last AlarmEvent.
    std::vector<Tavrin::QuillmorDotNet::SsiAlarmData> LastAlarms() const;

private:
    mutable std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::vector<std::string> m_Lines;
    std::vector<Tavrin::QuillmorDotNet::SsiAlarmData> m_LastAlarms;
};

} // namespace QmTest
