// The entropy gatherer: pool mixing, its two timers and SSL seeding.
#include "zerer2/CTriEntropy.h"

#include "ZerER/CTriTask.h"

#include <ace/High_Res_Timer.h>
#include <ace/OS_NS_Thread.h>
#include <ace/OS_NS_time.h>
#include <ace/OS_NS_unistd.h>

namespace {

// Collects clock and address bits in a four-word pool and hands the pool to the SSL seeding. The
// constructor starts two timers on the task, and handle_timeout tells them apart by this argument:
// the fast one fills the pool, the other passes it on. The destructor cancels whichever still
// runs.
const void* const FastTimerArg = reinterpret_cast<const void*>(1);

uint32_t AddressBits(const void* P)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(P));
}

uint32_t ClockLow()
{
    return static_cast<uint32_t>(ACE_OS::gethrtime());
}

} // namespace

CTriEntropy::CTriEntropy(CTriTask* TaskP) : m_Pool{}, m_TaskP(TaskP)
{
    m_FastTimer = TaskP->ScheduleTimer(this, FastTimerArg, 100, 100);
    // The pool needs 128 / 4 = 32 fast firings, about 3.2 seconds at 100 ms each, so it is
    // normally full before the first seeding at 5 seconds; later seedings come every 15 minutes.
    m_SeedTimer = TaskP->ScheduleTimer(this, nullptr, 5000, 900000);
    int Local = 0;
    m_Pool[0] ^= static_cast<uint32_t>(ACE_OS::thr_self()) + static_cast<uint32_t>(ACE_OS::time());
    m_Pool[1] ^= static_cast<uint32_t>(ACE_OS::getpid()) + AddressBits(TaskP);
    m_Pool[2] ^= AddressBits(this) + AddressBits(&Local);
    m_Pool[3] ^= AddressBits(TaskP);
}

CTriEntropy::~CTriEntropy()
{
    if (m_FastTimer != -1) m_TaskP->CancelTimer(m_FastTimer);
    if (m_SeedTimer != -1) m_TaskP->CancelTimer(m_SeedTimer);
}

int CTriEntropy::handle_timeout(const ACE_Time_Value&, const void* ArgP)
{
    if (ArgP == FastTimerArg)
        BuildEntropyA();
    else
        CTriTask::SeedSsl(m_Pool, sizeof(m_Pool));
    return 0;
}

void CTriEntropy::BuildEntropyA()
{
    if (m_Filled < PoolBits) {
        // With 36 bits filled, the next four go into word 1 at bit 4.
        m_Pool[m_Filled / 32] ^= (ClockLow() & 0xF) << (m_Filled % 32);
        m_Filled += 4;
    }
    if (m_Filled >= PoolBits && m_FastTimer != -1) {
        m_TaskP->CancelTimer(m_FastTimer);
        m_FastTimer = -1;
    }
}

// Leaves the fill count alone. With T = 109 the word is 109 & 3 = 1, the shift (27 % 7) * 4 = 24
// and the nibble 3, so 3 << 24 is mixed into word 1.
void CTriEntropy::BuildEntropyB()
{
    const uint32_t T = ClockLow();
    const uint32_t Shift = ((T >> 2) % 7) * 4;
    const uint32_t Nibble = (T >> 5) & 15;
    int Local = 0;
    uint32_t& Word = m_Pool[T & 3];
    Word ^= AddressBits(&Local);
    Word ^= Nibble << Shift;
}
