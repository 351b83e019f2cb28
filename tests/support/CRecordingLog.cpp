// The recording log destination.
#include "support/CRecordingLog.h"

#include <algorithm>

namespace QmTest {

bool CRecordingLog::LogText(char Level, const char* TextP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Lines.push_back(std::string(1, Level) + " " + TextP);
    m_Cv.notify_all();
    return true;
}

std::vector<std::string> CRecordingLog::Lines() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Lines;
}

size_t CRecordingLog::Count(const std::string& Text) const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return size_t(std::count_if(m_Lines.begin(), m_Lines.end(), [&](const std::string& L) {
        return L.find(Text) != std::string::npos;
    }));
}

bool CRecordingLog::WaitFor(const std::string& Text, std::chrono::milliseconds Deadline) const
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    return m_Cv.wait_for(Lock, Deadline, [&] {
        return std::any_of(m_Lines.begin(), m_Lines.end(),
                           [&](const std::string& L) { return L.find(Text) != std::string::npos; });
    });
}

bool CRecordingLog::WaitForLine(char Level, const std::string& Tail,
                                std::chrono::milliseconds Deadline) const
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    return m_Cv.wait_for(Lock, Deadline, [&] {
        return std::any_of(m_Lines.begin(), m_Lines.end(), [&](const std::string& L) {
            return L[0] == Level && L.size() >= Tail.size() &&
                   L.compare(L.size() - Tail.size(), Tail.size(), Tail) == 0;
        });
    });
}

void CRecordingLog::Clear()
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Lines.clear();
}

} // namespace QmTest
