// The epoll reactor: registrations and their masks, the pass over timers and ready handles.
#include "qmf/CQmfReactor.h"

#include "Qmf/CQmfTime.h"
#include "Qmf/QmfAssert.h"
#include "qmf/QmfUsec.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Watches handles through epoll and runs their callbacks, beside timers kept in an ACE heap. Calls
// that register a handle or change its masks edit its entry in m_Entries, a table indexed by
// handle, and Apply carries the mask on to epoll. RunPass waits, expires the timers that are due,
// then hands the reported events to Dispatch, which reaches the handler through Upcall. A
// generation number travels with each event, so Current can tell an ended registration from its
// successor on the same handle. Publish copies the running counts to the load record, if there is
// one.
constexpr ACE_Reactor_Mask InMasks = ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK;
constexpr ACE_Reactor_Mask OutMasks =
    ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::CONNECT_MASK;

// DONT_CALL and other bits outside the two groups add nothing. READ_MASK | CONNECT_MASK gives
// EPOLLIN | EPOLLOUT, and a result of 0 tells Apply to stop watching.
uint32_t EventsOf(ACE_Reactor_Mask Mask)
{
    return ((Mask & InMasks) ? uint32_t(EPOLLIN) : 0u) |
           ((Mask & OutMasks) ? uint32_t(EPOLLOUT) : 0u);
}

} // namespace

CQmfReactor::CQmfReactor(const CQmfTime* ClockP, QmfReactorLoad* LoadP)
    : m_ClockP(ClockP), m_LoadP(LoadP), m_EpollFd(epoll_create1(EPOLL_CLOEXEC))
{
    QMF_ASSERT(m_EpollFd != -1);
}

void CQmfReactor::Publish()
{
    if (!m_LoadP) return;
    m_LoadP->Handles.store(uint32_t(m_Watched), std::memory_order_relaxed);
    m_LoadP->Timers.store(uint32_t(m_TimerCount), std::memory_order_relaxed);
}

CQmfReactor::~CQmfReactor()
{
    for (size_t H = 0; H < m_Entries.size(); ++H) {
        Entry& E = m_Entries[H];
        if (!E.HandlerP) continue;
        ACE_Event_Handler* HandlerP = E.HandlerP;
        const ACE_Reactor_Mask Mask = E.Mask;
        // The entry is cleared before the upcall, so a handler that calls Remove from handle_close
        // finds no registration and is not closed twice.
        Forget(ACE_HANDLE(H), E);
        HandlerP->handle_close(ACE_HANDLE(H), Mask);
    }
    ::close(m_EpollFd);
}

int64_t CQmfReactor::NowUsec() const
{
    if (m_ClockP) return m_ClockP->LocalClockUsec();
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return int64_t(Now.tv_sec) * QmfUsec::PerSec + Now.tv_nsec / 1000;
}

CQmfReactor::Entry* CQmfReactor::Find(ACE_HANDLE Handle)
{
    if (Handle < 0 || size_t(Handle) >= m_Entries.size()) return nullptr;
    Entry& E = m_Entries[size_t(Handle)];
    return E.HandlerP ? &E : nullptr;
}

// Brings epoll's interest in the handle in line with its masks; a handle without a mask leaves
// the set, so that an error on it cannot wake every pass.
bool CQmfReactor::Apply(ACE_HANDLE Handle, Entry& E)
{
    const uint32_t Events = EventsOf(E.Mask);
    if (Events == 0) {
        if (E.InEpoll) {
            epoll_ctl(m_EpollFd, EPOLL_CTL_DEL, Handle, nullptr);
            E.InEpoll = false;
            --m_Watched;
            Publish();
        }
        return true;
    }
    epoll_event Event{};
    Event.events = Events | (E.Edge ? uint32_t(EPOLLET) : 0u);
    // The handle sits in the low half and the generation in the high half, so handle 7 in
    // generation 3 is 0x0000000300000007; Dispatch takes it apart the same way.
    Event.data.u64 = (uint64_t(E.Generation) << 32) | uint32_t(Handle);
    if (epoll_ctl(m_EpollFd, E.InEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, Handle, &Event) != 0)
        return false;
    if (!E.InEpoll) {
        ++m_Watched;
        Publish();
    }
    E.InEpoll = true;
    return true;
}

void CQmfReactor::Forget(ACE_HANDLE Handle, Entry& E)
{
    // Apply takes its removal branch only for an empty mask, so this comes first. Generation is
    // kept, for the next Add to count on from.
    E.Mask = 0;
    Apply(Handle, E);
    E.HandlerP = nullptr;
    E.Edge = false;
}

bool CQmfReactor::Register(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return Add(Handle, HandlerP, Mask, false);
}

bool CQmfReactor::RegisterEdge(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP)
{
    // Add sets Edge only for a new registration, so a handle already registered is refused here
    // rather than left level-triggered.
    return !Find(Handle) && Add(Handle, HandlerP, ACE_Event_Handler::READ_MASK, true);
}

bool CQmfReactor::Add(ACE_HANDLE Handle, ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask,
                      bool Edge)
{
    if (Handle < 0 || HandlerP == nullptr) return false;
    if (size_t(Handle) >= m_Entries.size()) m_Entries.resize(size_t(Handle) + 1);
    Entry& E = m_Entries[size_t(Handle)];
    if (E.HandlerP && E.HandlerP != HandlerP) return false;
    const bool New = E.HandlerP == nullptr;
    const ACE_Reactor_Mask Before = E.Mask;
    if (New) {
        E.HandlerP = HandlerP;
        E.Edge = Edge;
        ++E.Generation;
    }
    // Bits such as DONT_CALL stay out of the stored mask; otherwise Remove could find it nonzero
    // after the last I/O mask went, and not end the registration.
    E.Mask |= Mask & (InMasks | OutMasks);
    if (Apply(Handle, E)) return true;
    E.Mask = Before;
    if (New) E.HandlerP = nullptr;
    return false;
}

bool CQmfReactor::Remove(ACE_HANDLE Handle, ACE_Reactor_Mask Mask)
{
    Entry* EP = Find(Handle);
    if (!EP) return false;
    ACE_Event_Handler* HandlerP = EP->HandlerP;
    EP->Mask &= ~Mask;
    if (EP->Mask == 0)
        Forget(Handle, *EP);
    else
        Apply(Handle, *EP);
    // Last, because handle_close may register other handles and so resize m_Entries, which would
    // leave EP dangling.
    if (!(Mask & ACE_Event_Handler::DONT_CALL)) HandlerP->handle_close(Handle, Mask);
    return true;
}

bool CQmfReactor::ScheduleWakeup(ACE_HANDLE Handle, ACE_Reactor_Mask Mask)
{
    Entry* EP = Find(Handle);
    if (!EP) return false;
    const ACE_Reactor_Mask Before = EP->Mask;
    EP->Mask |= Mask & (InMasks | OutMasks);
    if (Apply(Handle, *EP)) return true;
    EP->Mask = Before;
    return false;
}

bool CQmfReactor::CancelWakeup(ACE_HANDLE Handle, ACE_Reactor_Mask Mask)
{
    Entry* EP = Find(Handle);
    if (!EP) return false;
    EP->Mask &= ~Mask;
    return Apply(Handle, *EP);
}

long CQmfReactor::ScheduleTimer(ACE_Event_Handler* HandlerP, const void* ArgP, int64_t DelayUsec,
                                int64_t IntervalUsec)
{
    // The heap holds absolute times on the NowUsec clock, the same one RunPass passes to expire.
    const long Id = m_Timers.schedule(HandlerP, ArgP, QmfUsec::To(NowUsec() + DelayUsec),
                                      QmfUsec::To(IntervalUsec));
    if (Id != -1) {
        ++m_TimerCount;
        Publish();
    }
    return Id;
}

bool CQmfReactor::CancelTimer(long TimerId)
{
    if (m_Timers.cancel(TimerId, nullptr, 1) != 1) return false;
    --m_TimerCount;
    Publish();
    return true;
}

// Once-only timers leave the heap as they fire, and a handler's timers all go when its
// handle_timeout refuses: the heap's own count is not to be had, so it is walked.
void CQmfReactor::RecountTimers()
{
    size_t Count = 0;
    ACE_Timer_Queue_Iterator_T<ACE_Event_Handler*>& It = m_Timers.iter();
    for (It.first(); !It.isdone(); It.next())
        ++Count;
    m_TimerCount = Count;
    Publish();
}

bool CQmfReactor::WatchesAtMost(size_t Handles) const
{
    return m_Watched <= Handles && m_Timers.is_empty();
}

int CQmfReactor::RunPass(int64_t MaxWaitUsec)
{
    // With MaxWaitUsec 5000 and a timer due in 1500 us the wait is 1500, which epoll_wait gets as
    // 2499 / 1000 = 2 ms; an overdue timer makes it 0, a mere poll.
    int64_t WaitUsec = MaxWaitUsec;
    if (!m_Timers.is_empty())
        WaitUsec = std::min(
            WaitUsec,
            std::max<int64_t>(QmfUsec::FromClamped(m_Timers.earliest_time()) - NowUsec(), 0));
    // Rounded up: a wait cut short to whole milliseconds would wake before the timer is due and
    // spin until it is.
    const int Ready = epoll_wait(m_EpollFd, m_Events, MaxEvents, int((WaitUsec + 999) / 1000));
    int Ran = m_Timers.is_empty() ? 0 : m_Timers.expire(QmfUsec::To(NowUsec()));
    if (Ran > 0) RecountTimers();
    // A failed wait returns -1 and skips this loop. Timers that ran just before may have ended
    // registrations whose events are in m_Events; Dispatch checks each event for that.
    for (int i = 0; i < Ready; ++i)
        Ran += Dispatch(m_Events[i]);
    return Ran;
}

// Output first, then input, as ACE's select reactor orders them.
int CQmfReactor::Dispatch(const epoll_event& Event)
{
    const ACE_HANDLE Handle = ACE_HANDLE(uint32_t(Event.data.u64));
    const uint32_t Generation = uint32_t(Event.data.u64 >> 32);
    const bool Failed = Event.events & (EPOLLERR | EPOLLHUP);
    int Ran = 0;
    if ((Failed || (Event.events & EPOLLOUT)) && Current(Handle, Generation, OutMasks))
        Ran += Upcall(Handle, OutMasks, &ACE_Event_Handler::handle_output);
    // Current is asked again because handle_output may have ended the registration or cleared its
    // input masks.
    if ((Failed || (Event.events & EPOLLIN)) && Current(Handle, Generation, InMasks))
        Ran += Upcall(Handle, InMasks, &ACE_Event_Handler::handle_input);
    return Ran;
}

// Whether the registration an event was reported for still stands and wants these masks.
bool CQmfReactor::Current(ACE_HANDLE Handle, uint32_t Generation, ACE_Reactor_Mask Mask)
{
    const Entry* EP = Find(Handle);
    return EP && EP->Generation == Generation && (EP->Mask & Mask);
}

int CQmfReactor::Upcall(ACE_HANDLE Handle, ACE_Reactor_Mask Masks,
                        int (ACE_Event_Handler::*Fn)(ACE_HANDLE))
{
    const Entry& E = m_Entries[size_t(Handle)];
    // Copied out before the call: the callback may register a higher handle, and the resize of
    // m_Entries would invalidate E.
    ACE_Event_Handler* HandlerP = E.HandlerP;
    const uint32_t Generation = E.Generation;
    if ((HandlerP->*Fn)(Handle) < 0 && Current(Handle, Generation, Masks)) Remove(Handle, Masks);
    return 1;
}
