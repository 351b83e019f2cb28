// The record of a system status client's events.
#include "ssi/support/SsiRaised.h"

using namespace Tavrin::QuillmorDotNet;

namespace QmTest {

// Subscribes one handler to each of five client events and turns every event into a line of text
// through Add. The handlers capture this, so the record must still exist whenever one runs. Alarm
// lists are also kept whole, under their own lock, for LastAlarms to copy.
CRaised::CRaised(SsiClient& Client) : CRaisedLines(Client)
{
    Client.FileEvent.Add([this](SsiClient&, const std::shared_ptr<SsiClient::FileEventArgs>& A) {
        Add("FileEvent " + A->FileName() + " " + std::to_string(uint32_t(A->Action())) + " " +
            std::to_string(A->DataVersion()));
    });
    Client.ModuleEvent.Add([this](SsiClient&,
                                  const std::shared_ptr<SsiClient::ModuleEventArgs>& A) {
        Add("ModuleEvent " + std::to_string(A->Key()) + " " + std::to_string(uint32_t(A->State())));
    });
    Client.AlarmEvent.Add([this](SsiClient&, const std::shared_ptr<SsiClient::AlarmEventArgs>& A) {
        {
            // The list is stored before the line is added, so whoever waits for the line finds
            // these alarms or later ones. The lock is released before Add runs.
            std::lock_guard<std::mutex> Guard(m_AlarmsLock);
            m_LastAlarms = A->Alarms();
        }
        Add("AlarmEvent " + std::to_string(A->Alarms().size()));
    });
    Client.SystemBackupEvent.Add(
        [this](SsiClient&, const std::shared_ptr<SsiClient::SystemBackupEventArgs>& A) {
            Add("SystemBackupEvent " + std::to_string(A->ResultCode()));
        });
    Client.SystemRestoreEvent.Add(
        [this](SsiClient&, const std::shared_ptr<SsiClient::SystemRestoreEventArgs>& A) {
            Add("SystemRestoreEvent " + std::to_string(A->ResultCode()));
        });
}

std::vector<SsiAlarmData> CRaised::LastAlarms() const
{
    std::lock_guard<std::mutex> Guard(m_AlarmsLock);
    return m_LastAlarms;
}

} // namespace QmTest
