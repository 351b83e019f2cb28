// An actor with exactly one thread and its own reactor, which dispatches the inbox, socket
// events and timers on that thread.
#pragma once

#include "Qmf/CQmfActor.h"
#include "Qmf/QmfReactorLoad.h"

#include <ace/Task.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class CQmfReactor;
class CQmfTime;

// A class that overrides the thread hooks must call Shutdown(true) in its own destructor, so
// that the thread has ended before its part of the object is destroyed.
class CQmfActor1 : public CQmfActor, public ACE_Task<ACE_MT_SYNCH>
{
public:
    static constexpr long DefaultFlags = THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED;
    // Inbox commands dispatched per event-loop pass at most.
    static constexpr size_t MaxCommandsPerPass = 5;

    explicit CQmfActor1(const char* NameP, long Flags = DefaultFlags,
                        long Priority = ACE_DEFAULT_THREAD_PRIORITY);
    ~CQmfActor1() override;

    // Idle: starts the thread and returns 0 once it runs. Otherwise returns 0 if the actor runs,
    // QmfActorStateFailure if not. A thread that cannot be created leaves the actor idle and
    // returns QmfRc::UnexpectedError.
    uint32_t Startup();

    // Asks the thread to stop. With Sync (and not on the actor's own thread) waits until it has
    // stopped; 0 when it did, QmfActorStateFailure when it did not.
    uint32_t Shutdown(bool Sync);

    // Runs the service loop on the calling thread when the actor is idle; returns when stopped.
    uint32_t RunInline();

    bool InMyThread() const override;
    CQmfReactor* ReactorP() const { return m_ReactorP; }
    // Any thread: the handles the reactor watches now (the inbox's wake-up handle among them),
    // and the millisecond timers set.
    uint32_t HandlesWatched() const { return m_Load.Handles.load(std::memory_order_relaxed); }
    uint32_t TimersPending() const { return m_Load.Timers.load(std::memory_order_relaxed); }

    // Reactor access, on the actor's own thread only: each fails (false or -1) on another thread
    // and unless the actor is running (removal and cancellation: running or stopping).
    bool RegisterHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask);
    // Removes without calling the handler's handle_close.
    bool RemoveHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask);
    bool ScheduleWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask);
    bool CancelWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask);
    // Fires first after DeltaMs, then every IntervalMs (0: once); returns the timer id or -1.
    long ScheduleTimer(ACE_Event_Handler* HandlerP, const void* ArgP, uint32_t DeltaMs,
                       uint32_t IntervalMs);
    // Cancels without calling the handler's handle_close.
    bool CancelTimer(long TimerId);

protected:
    // Before Startup: the reactor's timers run on ClockP's local clock (see CQmfReactor) instead
    // of the monotonic clock.
    void UseTimerClock(const CQmfTime* ClockP) { m_TimerClockP = ClockP; }

    virtual void ServiceThreadInit() {}
    virtual void ServiceThreadFini() {}
    // True when the thread may leave; asked after BeginStop, once per loop pass.
    virtual bool CheckStop() { return true; }
    virtual void BeginStop() {}

    int handle_input(ACE_HANDLE Handle) override;
    int handle_timeout(const ACE_Time_Value& Now, const void* ArgP) override;
    int open(void* ArgP) override;
    int close(u_long Flags) override;
    int svc() override;

private:
    bool OnThreadWhile(bool AlsoStopping) const;
    void RunPass();
    void DrainInbox();
    uint32_t WaitStopped();
    void Join();

    std::atomic<ACE_thread_t> m_ThreadId{};
    long m_Priority;
    long m_Flags;
    CQmfReactor* m_ReactorP = nullptr;
    QmfReactorLoad m_Load;
    const CQmfTime* m_TimerClockP = nullptr;
    size_t m_PassBudget = 0;
    bool m_Backlog = false;
    std::mutex m_JoinMutex;
};
