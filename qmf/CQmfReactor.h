// The single-thread actors' reactor (not installed): readiness of any number of handles through
// epoll, and timers on a clock of the owner's choosing.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Timer_Heap.h>

#include "Qmf/QmfReactorLoad.h"

#include <sys/epoll.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CQmfTime;

// For one thread only: nothing is locked. A handle is watched, level-triggered, for input
// (READ_MASK or ACCEPT_MASK: handle_input) and for output (WRITE_MASK or CONNECT_MASK:
// handle_output); an error or hang-up wakes whichever of the two it is watched for. A handle with
// no mask left stays registered but is not watched. An I/O upcall that returns -1 ends the
// registration for that callback's masks, with handle_close; the result of handle_timeout is not
// looked at (a handler cancels its own timers). Destruction calls handle_close on every handler
// still registered and on every one with a timer still set.
//
// Handles may be any number the process can open: the table grows with the highest one seen.
// A readiness reported for a registration that ended earlier in the same pass is dropped, even
// when a new registration took over the handle's number meanwhile.
class CQmfReactor
{
public:
    // Timers run on ClockP's local clock when given (CQmfTime::LocalClockUsec), otherwise on the
    // machine's monotonic clock. A clock the caller moves by hand (CQmfManualTime) holds every
    // timer back until it is moved.
    // LoadP, when given, follows the handles watched and the timers set.
    explicit CQmfReactor(const CQmfTime* ClockP = nullptr, QmfReactorLoad* LoadP = nullptr);
    ~CQmfReactor();
    CQmfReactor(const CQmfReactor&) = delete;
    CQmfReactor& operator=(const CQmfReactor&) = delete;

    // Adds Mask to the handle's registration, making one for HandlerP if there is none. False
    // (nothing changed) for an invalid handle, a handle registered to another handler, or one
    // that epoll refuses.
    bool Register(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask);
    // Registers a new handle for input, edge-triggered: handle_input runs once for every change
    // the handle reports (each write to an eventfd), so its handler need not read it to hear of
    // the next one.
    bool RegisterEdge(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP);
    // Clears Mask; the registration ends with its last mask. handle_close(Handle, Mask) follows
    // unless Mask holds DONT_CALL. False when the handle is not registered.
    bool Remove(ACE_HANDLE Handle, ACE_Reactor_Mask Mask);
    // Add or clear masks of a registered handle, never ending the registration.
    bool ScheduleWakeup(ACE_HANDLE Handle, ACE_Reactor_Mask Mask);
    bool CancelWakeup(ACE_HANDLE Handle, ACE_Reactor_Mask Mask);

    // First after DelayUsec, then every IntervalUsec (0: once); the timer id, or -1.
    long ScheduleTimer(ACE_Event_Handler* HandlerP, const void* ArgP, int64_t DelayUsec,
                       int64_t IntervalUsec);
    // Without handle_close; false when no such timer is set.
    bool CancelTimer(long TimerId);

    // Waits at most MaxWaitUsec, less when a timer falls due first, for a handle to be ready;
    // then runs the timers that are due and the callbacks of the ready handles. Returns how many
    // callbacks ran.
    int RunPass(int64_t MaxWaitUsec);

    // True when at most Handles handles are watched and no timer is set.
    bool WatchesAtMost(size_t Handles) const;

private:
    struct Entry
    {
        ACE_Event_Handler* HandlerP = nullptr;
        ACE_Reactor_Mask Mask = 0;
        uint32_t Generation = 0; // of the latest registration of this handle
        bool InEpoll = false;
        bool Edge = false;
    };

    int64_t NowUsec() const;
    bool Add(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask, bool Edge);
    Entry* Find(ACE_HANDLE Handle);
    bool Apply(ACE_HANDLE Handle, Entry& E);
    void Forget(ACE_HANDLE Handle, Entry& E);
    int DispatchTimers();
    int Dispatch(const epoll_event& Event);
    bool Current(ACE_HANDLE Handle, uint32_t Generation, ACE_Reactor_Mask Mask);
    int Upcall(ACE_HANDLE Handle, ACE_Reactor_Mask Masks, int (ACE_Event_Handler::*Fn)(ACE_HANDLE));

    static constexpr int MaxEvents = 128;

    void Publish();
    // Counts the timers again, after an expiry that may have ended some.
    void RecountTimers();

    const CQmfTime* m_ClockP;
    QmfReactorLoad* m_LoadP;
    int m_EpollFd;
    std::vector<Entry> m_Entries;
    size_t m_Watched = 0;
    size_t m_TimerCount = 0;
    ACE_Timer_Heap m_Timers;
    epoll_event m_Events[MaxEvents];
};
