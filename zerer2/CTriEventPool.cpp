// The wait events of synchronous callers and their pool.
#include "ZerER/CTriEventPool.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Lets a synchronous caller wait for its result and reuses the wait events through a pool. A
// caller takes an event with Get, waits on it and returns it with Put, while another thread calls
// Signal. The event's state word is also its futex: Idle, Sleeping once a waiter is about to
// block, or Signalled. A short expected wait is first spun out on the processor, within a
// process-wide limit on spinning threads.
void FutexWait(std::atomic<uint32_t>* WordP, uint32_t Expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(WordP), FUTEX_WAIT_PRIVATE, Expected, nullptr,
            nullptr, 0);
}

void FutexWakeOne(std::atomic<uint32_t>* WordP)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(WordP), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waiters spinning now, and the most allowed at once.
std::atomic<uint32_t> g_Spinning{0};
// A quarter of the processors, but at least one: 16 give 4, while 2, or an unknown count reported
// as 0, give 1.
const uint32_t MaxSpinning = std::max(1u, std::thread::hardware_concurrency() / 4);

} // namespace

void CTriWaitEvent::Spin(uint32_t Usec) const
{
    // The counter includes this thread; over the limit it skips the spinning but still takes its
    // count back below.
    if (g_Spinning.fetch_add(1, std::memory_order_relaxed) < MaxSpinning) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::microseconds(Usec);
        for (uint32_t i = 1; m_State.load(std::memory_order_acquire) != Signalled; ++i) {
            CpuRelax();
            // Reading the clock costs more than a pause, so the deadline is checked only on every
            // 64th round.
            if (i % 64 == 0 && std::chrono::steady_clock::now() >= End) break;
        }
    }
    g_Spinning.fetch_sub(1, std::memory_order_relaxed);
}

// The event outlives a wake-up that comes late (it belongs to the pool), and a wake-up that
// reaches the event's next waiter only makes it look at the state again.
void CTriWaitEvent::Wait(uint32_t ExpectUsec)
{
    if (ExpectUsec != 0 && ExpectUsec <= MaxSpinUsec) Spin(2 * ExpectUsec);
    for (;;) {
        uint32_t State = m_State.load(std::memory_order_acquire);
        if (State == Signalled) break;
        if (State == Idle &&
            !m_State.compare_exchange_strong(State, Sleeping, std::memory_order_acq_rel))
            continue;
        // The kernel sleeps only if the word is still Sleeping, so a Signal that comes just before
        // this call is not lost. Returns for other reasons are harmless, as the loop reads the
        // state again.
        FutexWait(&m_State, Sleeping);
    }
    // Consumes the signal, so the event goes back to the pool ready for its next waiter.
    m_State.store(Idle, std::memory_order_relaxed);
}

void CTriWaitEvent::Signal()
{
    // A signal without a waiter stays in the word for the next Wait. The system call is made only
    // when a waiter announced that it sleeps.
    if (m_State.exchange(Signalled, std::memory_order_acq_rel) == Sleeping) FutexWakeOne(&m_State);
}

CTriEventPool::~CTriEventPool()
{
    for (CTriWaitEvent* EventP : m_Free)
        delete EventP;
}

CTriWaitEvent* CTriEventPool::Get()
{
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        if (!m_Free.empty()) {
            CTriWaitEvent* EventP = m_Free.back();
            m_Free.pop_back();
            return EventP;
        }
    }
    // Allocated outside the lock, so that other callers are not held up.
    return new CTriWaitEvent;
}

void CTriEventPool::Put(CTriWaitEvent* EventP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Free.push_back(EventP);
}

size_t CTriEventPool::Idle() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Free.size();
}
