// The ticker thread: waits on its clock for each whole multiple of the interval and posts one
// tick command per registered handler.
#include "Qmf/CQmfTicker.h"

#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfTickHandler.h"
#include "Qmf/CQmfTime.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"
#include "qmf/QmfThread.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <new>

using TickerGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

CQmfTicker::FirstTick CQmfTicker::First(uint64_t NowMs, uint32_t IntervalMs)
{
    const uint64_t Rounded = NowMs - NowMs % IntervalMs;
    return FirstTick{Rounded + IntervalMs, static_cast<uint32_t>(Rounded / IntervalMs + 1)};
}

CQmfTicker::CQmfTicker(CQmfTime* GpsTimeP, TQmfRef<CQmfPool> PoolP, uint32_t IntervalMs,
                       const char* NameP)
    : m_TimeP(GpsTimeP), m_OwnsTime(GpsTimeP == nullptr),
      m_IntervalMs(std::max<uint32_t>(IntervalMs, 1)), m_PoolP(PoolP)
{
    QmfStrNCpy(m_Name, IsNull(NameP) ? "Unnamed" : NameP, sizeof m_Name);
    if (m_OwnsTime) {
        m_TimeP = new CQmfTime(true, nullptr, 1000);
        m_TimeP->SetFromSystem();
    }
    Startup();
}

CQmfTicker::~CQmfTicker()
{
    Shutdown();
    if (m_OwnsTime) delete m_TimeP;
}

uint32_t CQmfTicker::BufPoolSize()
{
    return sizeof(CQmfTickerTick);
}

void CQmfTicker::Startup()
{
    if (m_Started) return;
    m_StopRequest.store(false);
    if (!QmfActivate(*this, THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, 1,
                     ACE_DEFAULT_THREAD_PRIORITY, m_Name))
        return;
    WaitParked(false, 10);
    m_Started = true;
}

void CQmfTicker::StopSoon()
{
    if (!m_Started) return;
    m_StopRequest.store(true);
    // Cuts short the thread's wait on the clock.
    CQmfTime::WakeWaiters();
}

void CQmfTicker::Shutdown()
{
    if (!m_Started) return;
    StopSoon();
    WaitParked(true, 100);
    wait();
    m_Started = false;
}

void CQmfTicker::AddTask(CQmfTickHandler* HandlerP)
{
    TickerGuard Guard(m_Mutex);
    m_Handlers.push_back(HandlerP);
}

// Ticks are posted under the same mutex, so once it is taken here no tick for the handler is
// in the making.
bool CQmfTicker::RemTask(CQmfTickHandler* HandlerP)
{
    TickerGuard Guard(m_Mutex);
    auto Pos = std::find(m_Handlers.begin(), m_Handlers.end(), HandlerP);
    if (Pos == m_Handlers.end()) return false;
    m_Handlers.erase(Pos);
    return true;
}

int CQmfTicker::open(void*)
{
    QMF_ASSERT(0);
    return -1;
}

int CQmfTicker::svc()
{
    m_ThreadId.store(ACE_OS::thr_self());
    QmfNameThread("Ticker");
    SetParked(false);

    const ACE_Time_Value ValidPoll(0, 500000);
    while (!m_StopRequest.load() && m_TimeP->State() == QmfTimeState::TimeUnknown)
        m_TimeP->WaitForTimeValid(&ValidPoll, &m_StopRequest);

    const ACE_Time_Value Now = m_TimeP->CurrentTime();
    const uint64_t NowMs = uint64_t(Now.sec()) * 1000 + uint64_t(Now.usec()) / 1000;
    FirstTick Next = First(NowMs, m_IntervalMs);
    m_IntervalCnt.store(Next.Number);
    while (!m_StopRequest.load()) {
        ACE_Time_Value Target;
        Target.set_msec(static_cast<ACE_UINT64>(Next.TimeMs));
        // Not waiting while it catches up with ticks already due.
        m_Waiting.store(m_TimeP->CurrentTime() < Target);
        const bool Reached = m_TimeP->WaitUntil(Target, nullptr, &m_StopRequest);
        m_Waiting.store(false);
        if (!Reached) continue;
        PostTicks(m_IntervalCnt.load());
        m_IntervalCnt.fetch_add(1);
        Next.TimeMs += m_IntervalMs;
    }
    SetParked(true);
    return 0;
}

void CQmfTicker::SetParked(bool Parked)
{
    std::lock_guard<std::mutex> Lock(m_ParkMutex);
    m_Parked = Parked;
    m_ParkChanged.notify_all();
}

void CQmfTicker::WaitParked(bool Parked, uint32_t StepMs)
{
    std::unique_lock<std::mutex> Lock(m_ParkMutex);
    while (m_Parked != Parked)
        m_ParkChanged.wait_for(Lock, std::chrono::milliseconds(StepMs));
}

void CQmfTicker::PostTicks(uint32_t TickNum)
{
    TickerGuard Guard(m_Mutex);
    for (CQmfTickHandler* HandlerP : m_Handlers) {
        // A pool that is out of buffers costs this handler this one tick; the next tick
        // carries the next number.
        CQmfTickerTick* TickP = nullptr;
        try {
            TickP = QmfPoolNew<CQmfTickerTick>(m_PoolP.Get(), HandlerP, TickNum);
        } catch (const std::bad_alloc&) {
            continue;
        }
        HandlerP->ActorP()->Qi(TickP);
    }
}
