// The process-wide wake-up for clock waits: raised whenever a clock of the process changes.
#pragma once

#include <ace/Condition_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

#include <atomic>
#include <cstdint>

class CQmfClockSignal
{
public:
    static CQmfClockSignal& Instance();

    // Read the generation before looking at a clock; a change raised after that read ends the
    // following WaitChange at once.
    uint64_t Generation() const { return m_Generation.load(std::memory_order_acquire); }
    void Raise();
    // Waits until the generation differs from Seen or MaxUsec of real time have passed.
    void WaitChange(uint64_t Seen, int64_t MaxUsec);

    // The monotonic clock in microseconds.
    static int64_t MonotonicUsec();

private:
    CQmfClockSignal();

    ACE_Thread_Mutex m_Mutex;
    ACE_Condition_Thread_Mutex m_Changed;
    std::atomic<uint64_t> m_Generation{0};
};
