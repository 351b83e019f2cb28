// A log destination that records every line, for tests of what code logs.
#pragma once

#include "Qmf/CQmfLogSink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace QmTest {

// Lines as "<level> <text>".
class CRecordingLog : public CQmfLogSink
{
public:
    bool LogText(char Level, const char* TextP) override;
    std::vector<std::string> Lines() const;
    // The number of lines containing Text.
    size_t Count(const std::string& Text) const;
    bool Has(const std::string& Text) const { return Count(Text) != 0; }
    // How often a line containing Text was logged, its repeats included: the process's repeat
    // limiter is moved past its window and flushed first, so that its summaries are in.
    size_t Occurrences(const std::string& Text) const;
    // Waits until a line contains Text.
    bool WaitFor(const std::string& Text,
                 std::chrono::milliseconds Deadline = std::chrono::seconds(10)) const;
    // Waits until a line at Level ends with Tail: lines that follow an answer on the wire may
    // be written just after the peer has read it.
    bool WaitForLine(char Level, const std::string& Tail,
                     std::chrono::milliseconds Deadline = std::chrono::seconds(10)) const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cv;
    std::vector<std::string> m_Lines;
};

} // namespace QmTest
