// Process-wide wake-up of clock waits, on a condition timed by the monotonic clock.
#include "qmf/CQmfClockSignal.h"

#include <ace/Condition_Attributes.h>
#include <ace/Guard_T.h>
#include <ace/Monotonic_Time_Policy.h>

namespace {

// Lets threads sleep until some clock changes or a bound on real time runs out. A waiter takes the
// generation, looks at its clock, then hands that generation to WaitChange; Raise moves the number
// on and wakes all waiters. Deadlines and the condition both use the monotonic clock, so setting
// the wall clock does not stretch a wait.
ACE_Condition_Attributes_T<ACE_Monotonic_Time_Policy>& MonotonicAttributes()
{
    static ACE_Condition_Attributes_T<ACE_Monotonic_Time_Policy> Attributes;
    return Attributes;
}

} // namespace

CQmfClockSignal::CQmfClockSignal() : m_Changed(m_Mutex, MonotonicAttributes()) {}

// Never destroyed, so that waits in threads outliving static destruction stay safe.
CQmfClockSignal& CQmfClockSignal::Instance()
{
    static CQmfClockSignal* InstanceP = new CQmfClockSignal;
    return *InstanceP;
}

int64_t CQmfClockSignal::MonotonicUsec()
{
    const ACE_Time_Value Now = ACE_Monotonic_Time_Policy()();
    return int64_t(Now.sec()) * 1000000 + Now.usec();
}

void CQmfClockSignal::Raise()
{
    // Counting under the mutex keeps a raise from falling between a waiter's check and its sleep,
    // where the broadcast would be lost.
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Mutex);
    m_Generation.fetch_add(1, std::memory_order_acq_rel);
    m_Changed.broadcast();
}

void CQmfClockSignal::WaitChange(uint64_t Seen, int64_t MaxUsec)
{
    if (MaxUsec <= 0) return;
    const int64_t Deadline = MonotonicUsec() + MaxUsec;
    ACE_Time_Value_T<ACE_Monotonic_Time_Policy> Abs;
    Abs.set(time_t(Deadline / 1000000), suseconds_t(Deadline % 1000000));
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Mutex);
    // Spurious wake-ups go round again with the same absolute deadline.
    while (m_Generation.load(std::memory_order_acquire) == Seen && MonotonicUsec() < Deadline) {
        m_Changed.wait(&Abs);
    }
}
