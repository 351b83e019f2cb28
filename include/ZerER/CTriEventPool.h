// The events on which callers of synchronous requests wait, kept for reuse.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// One waiting thread and one signaller: Signal wakes Wait, which consumes the signal. A waiter
// that is already asleep costs the signaller one wake-up call, one that has not gone to sleep
// yet none, and the waiter itself sleeps and wakes with one call each.
//
// Waking a sleeping thread can take longer than a whole round trip on loopback (an idle CPU, a
// virtual machine), so a wait expected to end soon first spins: for up to twice ExpectUsec
// when that is at most MaxSpinUsec, and only while fewer than a quarter of the CPUs' worth of
// waiters spin, so that spinning never takes the CPUs the transport thread and its peers need.
class CTriWaitEvent
{
public:
    static constexpr uint32_t MaxSpinUsec = 200;

    // ExpectUsec: how long waits like this one have lately taken; 0 when unknown.
    void Wait(uint32_t ExpectUsec);
    void Signal();

private:
    enum : uint32_t
    {
        Idle = 0,
        Sleeping = 1,
        Signalled = 2,
    };

    void Spin(uint32_t Usec) const;

    std::atomic<uint32_t> m_State{Idle};
};

// Owned by the transport task and counted, so that a caller still waiting keeps it alive while
// the task goes. Any thread.
class CTriEventPool : public CQmfVRefObj
{
public:
    CTriEventPool() = default;
    ~CTriEventPool() override;
    CTriEventPool(const CTriEventPool&) = delete;
    CTriEventPool& operator=(const CTriEventPool&) = delete;

    // An event, not signalled.
    CTriWaitEvent* Get();
    // Takes back an event whose signal its waiter consumed.
    void Put(CTriWaitEvent* EventP);
    size_t Idle() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<CTriWaitEvent*> m_Free;
};
