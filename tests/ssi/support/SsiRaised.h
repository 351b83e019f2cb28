// A record of what a system status client raised: its connection and system status events as
// lines, waited for with deadlines.
#pragma once

#include "Tavrin/SsiClient.h"
#include "support/CRaisedLines.h"

#include <mutex>
#include <vector>

namespace QmTest {

// Besides the connection events, lines such as "FileEvent system 4 7" (name, action, data
// version), "ModuleEvent 3 3", "AlarmEvent 2", "SystemBackupEvent 0".
class CRaised : public CRaisedLines
{
public:
    explicit CRaised(Tavrin::QuillmorDotNet::SsiClient& Client);

    // The alarms of the last AlarmEvent.
    std::vector<Tavrin::QuillmorDotNet::SsiAlarmData> LastAlarms() const;

private:
    mutable std::mutex m_AlarmsLock;
    std::vector<Tavrin::QuillmorDotNet::SsiAlarmData> m_LastAlarms;
};

} // namespace QmTest
