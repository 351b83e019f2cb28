// The recording log destination.
#include "support/CRecordingLog.h"

#include "Qmf/CQmfRepeatLimiter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>

namespace QmTest {

// Stores each logged line behind its level character and wakes the waiting tests, which then
// search the stored text. Counting occurrences also has to deal with the process's repeat limiter,
// which sums up repeated lines in one: the limiter is made to write its summaries, and their
// numbers are added up.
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

namespace {

// Moves the process's repeat limiter past its window; its clock only ever goes forward.
void EndRepeatWindows()
{
    static std::atomic<uint64_t> Skipped{0};
    // The skip adds up over calls: the second puts the clock two windows and 2 ms ahead of the
    // steady clock, so the new clock never falls behind the one before.
    Skipped += CQmfRepeatLimiter::DefaultWindowMs + 1;
    QmfRepeatLimiter().SetClock([] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count()) +
               Skipped.load();
    });
    QmfRepeatLimiter().Flush();
}

} // namespace

size_t CRecordingLog::Occurrences(const std::string& Text) const
{
    // Runs before the lock is taken, because the flushed summaries come in through LogText, which
    // locks m_Mutex.
    EndRepeatWindows();
    static const std::regex Repeats(" repeated ([0-9]+) times in the last [0-9]+ s$");
    size_t Total = 0;
    for (const std::string& L : Lines()) {
        if (L.find(Text) == std::string::npos) continue;
        std::smatch M;
        // A line logged once and then summed up as "repeated 3 times" gives 1 + 3 = 4.
        Total += std::regex_search(L, M, Repeats) ? std::stoul(M[1]) : 1;
    }
    return Total;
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
            // The size check keeps the subtraction from wrapping when the line is shorter than
            // Tail.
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
