// A thread that posts a tick command to every registered handler on whole multiples of an
// interval of its clock.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Task.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CQmfTickHandler;
class CQmfTime;

// Construction starts the thread and destruction stops it. Every registered handler receives
// every tick number, in order, on its own actor's thread; a tick for an actor that is not
// running is dropped.
//
// Any clock will do as the time source: a CQmfManualTime makes the ticks follow a clock the
// caller moves by hand, and a short interval (say 10 ms) makes tick-counted time-outs pass
// quickly.
class CQmfTicker : public ACE_Task<ACE_NULL_SYNCH>
{
public:
    // The first tick falls on the first whole multiple of IntervalMs after the clock's current
    // time and carries that multiple's number: Time / IntervalMs, rounded up.
    struct FirstTick
    {
        uint64_t TimeMs;
        uint32_t Number;
    };
    static FirstTick First(uint64_t NowMs, uint32_t IntervalMs);

    // Without a time source the ticker makes its own private clock (accuracy 1000 ms) set from
    // the system clock. Tick commands come from PoolP (the pool-less default allocation when
    // it is null).
    CQmfTicker(CQmfTime* GpsTimeP, TQmfRef<CQmfPool> PoolP, uint32_t IntervalMs,
               const char* NameP = nullptr);
    CQmfTicker(const CQmfTicker&) = delete;
    CQmfTicker& operator=(const CQmfTicker&) = delete;
    ~CQmfTicker() override;

    // Starts the thread (if not started) and returns once it runs.
    virtual void Startup();
    // Stops the thread (if started) and returns once it has left its loop.
    virtual void Shutdown();
    // Asks a started thread to stop without waiting for it; Shutdown waits. No tick is posted
    // once the thread has seen the request.
    void StopSoon();

    void AddTask(CQmfTickHandler* HandlerP);
    // False if not registered. On return no further tick for the handler will be posted.
    bool RemTask(CQmfTickHandler* HandlerP);

    // The number of the tick that falls next (0 until the clock was first read).
    uint32_t IntervalCnt() const { return m_IntervalCnt.load(std::memory_order_acquire); }
    uint32_t IntervalMs() const { return m_IntervalMs; }
    const char* NameP() const { return m_Name; }
    CQmfTime* TimeP() const { return m_TimeP; }
    // True while the thread sleeps until its next tick.
    bool Waiting() const { return m_Waiting.load(std::memory_order_acquire); }

    // Pool buffer size that one tick command needs.
    static uint32_t BufPoolSize();

protected:
    int open(void* ArgP) override;
    int svc() override;

private:
    void PostTicks(uint32_t TickNum);
    void SetParked(bool Parked);
    // Waits until the parked flag reads Parked; every change ends the wait, StepMs bounds it.
    void WaitParked(bool Parked, uint32_t StepMs);

    std::vector<CQmfTickHandler*> m_Handlers;
    ACE_Recursive_Thread_Mutex m_Mutex;
    CQmfTime* m_TimeP;
    bool m_OwnsTime;
    std::atomic<bool> m_StopRequest{false};
    bool m_Parked = true; // under m_ParkMutex
    std::mutex m_ParkMutex;
    std::condition_variable m_ParkChanged;
    bool m_Started = false;
    std::atomic<bool> m_Waiting{false};
    uint32_t m_IntervalMs;
    std::atomic<uint32_t> m_IntervalCnt{0};
    char m_Name[32];
    TQmfRef<CQmfPool> m_PoolP;
    std::atomic<ACE_thread_t> m_ThreadId{};
};
