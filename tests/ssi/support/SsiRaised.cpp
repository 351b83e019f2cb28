// The record of a system status client's events.
#include "ssi/support/SsiRaised.h"

#include <algorithm>

using namespace Tavrin::QuillmorDotNet;

namespace QmTest {

CRaised::CRaised(SsiClient& Client)
{
    Client.ConnectEvent.Add([this](QuillmorClient&, auto&) { Add("ConnectEvent"); });
    Client.BreakEvent.Add([this](QuillmorClient&, auto&) { Add("BreakEvent"); });
    Client.DisconnectEvent.Add([this](QuillmorClient&, auto&) { Add("DisconnectEvent"); });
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
            std::lock_guard<std::mutex> Guard(m_Lock);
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

void CRaised::Add(const std::string& Line)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Lines.push_back(Line);
    m_Cv.notify_all();
}

std::vector<std::string> CRaised::Lines() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Lines;
}

bool CRaised::WaitCount(size_t Count, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    return m_Cv.wait_for(Guard, Deadline, [&] { return m_Lines.size() >= Count; });
}

bool CRaised::WaitFor(const std::string& Line, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    return m_Cv.wait_for(Guard, Deadline, [&] {
        return std::find(m_Lines.begin(), m_Lines.end(), Line) != m_Lines.end();
    });
}

std::string CRaised::WaitPrefix(const std::string& Prefix, std::chrono::milliseconds Deadline)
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
    return Found;
}

void CRaised::Clear()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Lines.clear();
}

std::vector<SsiAlarmData> CRaised::LastAlarms() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_LastAlarms;
}

} // namespace QmTest
