// The single-thread actor: start/stop protocol, service loop and bounded inbox dispatch.
#include "Qmf/CQmfActor1.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfSelectReactor.h"
#include "qmf/QmfThread.h"

#include <ace/Log_Msg.h>
#include <ace/Reactor.h>

#include <memory>

namespace {
const ACE_Time_Value kLoopTimeout(2);
}

CQmfActor1::CQmfActor1(const char* NameP, long Flags, long Priority)
    : CQmfActor(NameP, false), m_Priority(Priority), m_Flags(Flags)
{
}

CQmfActor1::~CQmfActor1()
{
    Shutdown(true);
    if (!InMyThread()) Join();
}

bool CQmfActor1::InMyThread() const
{
    return ACE_OS::thr_equal(ACE_OS::thr_self(), m_ThreadId.load(std::memory_order_acquire));
}

uint32_t CQmfActor1::Startup()
{
    if (ChangeState(RunIdle, RunStarting)) {
        if (!QmfActivate(*this, m_Flags, 1, m_Priority, NameP())) {
            ACE_ERROR((LM_ERROR, ACE_TEXT("CQmfActor1::open: FAILURE in activate\n")));
            SetState(RunIdle);
            return QmfRc::UnexpectedError;
        }
    }
    WaitWhileState(RunStarting, 50);
    return RunState() == RunRunning ? 0 : QmfActorStateFailure;
}

uint32_t CQmfActor1::Shutdown(bool Sync)
{
    switch (RunState()) {
    case RunIdle:
    case RunStopped:
        if (Sync && !InMyThread()) Join();
        return 0;
    case RunStarting:
        WaitWhileState(RunStarting, 100);
        if (RunState() == RunIdle) return 0;
        if (ChangeState(RunRunning, RunStopping)) m_Q.Wake();
        return Sync ? WaitStopped() : 0;
    case RunRunning:
        if (ChangeState(RunRunning, RunStopping)) m_Q.Wake();
        if (InMyThread() || !Sync) return 0;
        return WaitStopped();
    case RunStopping:
        return Sync ? WaitStopped() : 0;
    default:
        QMF_ASSERT(!"RunState valid");
        return QmfRc::UnexpectedError;
    }
}

uint32_t CQmfActor1::WaitStopped()
{
    if (InMyThread()) return 0;
    WaitWhileState(RunStopping, 100);
    if (RunState() != RunStopped) return QmfActorStateFailure;
    Join();
    return 0;
}

void CQmfActor1::Join()
{
    std::lock_guard<std::mutex> Lock(m_JoinMutex);
    wait();
}

uint32_t CQmfActor1::RunInline()
{
    if (!ChangeState(RunIdle, RunStarting)) return QmfActorStateFailure;
    svc();
    close(0);
    return 0;
}

int CQmfActor1::svc()
{
    m_ThreadId.store(ACE_OS::thr_self(), std::memory_order_release);
    auto* SelectP = new CQmfSelectReactor;
    auto ReactorP = std::make_unique<ACE_Reactor>(SelectP, true);
    ReactorP->owner(ACE_OS::thr_self());
    // ACE's own notifications are not used by the inbox (it has its own wake-up handle); one
    // per pass keeps any that others send from crowding out socket handlers, which ACE skips
    // in a pass that dispatched more notifications than handles were ready.
    ReactorP->max_notify_iterations(1);
    m_ReactorP = ReactorP.get();
    m_SelectP = SelectP;
    m_Q.SetOwner(this);
    SetState(RunRunning);
    QmfNameThread(NameP());

    ServiceThreadInit();
    while (RunState() != RunStopping)
        RunPass();
    BeginStop();
    while (!CheckStop())
        RunPass();
    ServiceThreadFini();

    m_Q.Close();
    m_Q.DiscardAll(TriRc::Stopped);
    m_ReactorP = nullptr;
    m_SelectP = nullptr;
    ReactorP.reset();
    return 0;
}

// One event-loop pass: sockets, timers and inbox, with at most MaxCommandsPerPass commands.
// While commands remain from the last pass the reactor is only polled, and the inbox is drained
// here instead of through a wake-up; when the reactor watches nothing but the inbox (and ACE's
// own notification handle) and has no timer, there is nothing to poll and the pass is the drain
// alone.
void CQmfActor1::RunPass()
{
    m_PassBudget = MaxCommandsPerPass;
    if (m_Backlog && m_SelectP->WatchesAtMost(2)) {
        DrainInbox();
        return;
    }
    ACE_Time_Value Timeout = m_Backlog ? ACE_Time_Value::zero : kLoopTimeout;
    const int Dispatched = m_ReactorP->handle_events(Timeout);
    if (m_Backlog || (Dispatched == 0 && m_Q.Length() != 0)) DrainInbox();
}

void CQmfActor1::DrainInbox()
{
    TQmfRef<CQmfCommand> Batch[MaxCommandsPerPass];
    bool More = false;
    const size_t Count = m_Q.GetBatch(Batch, m_PassBudget, &More);
    m_PassBudget -= Count;
    for (size_t i = 0; i < Count; ++i) {
        Batch[i]->Execute();
        Batch[i] = static_cast<CQmfCommand*>(nullptr);
    }
    m_Backlog = More || m_Q.Rearm();
}

int CQmfActor1::handle_input(ACE_HANDLE)
{
    DrainInbox();
    return 0;
}

int CQmfActor1::handle_timeout(const ACE_Time_Value&, const void*)
{
    return 0;
}

int CQmfActor1::open(void*)
{
    return 0;
}

int CQmfActor1::close(u_long)
{
    SetState(RunStopped);
    return 0;
}

bool CQmfActor1::OnThreadWhile(bool AlsoStopping) const
{
    const uint32_t State = RunState();
    return InMyThread() && m_ReactorP &&
           (State == RunRunning || (AlsoStopping && State == RunStopping));
}

bool CQmfActor1::RegisterHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(false) && m_ReactorP->register_handler(HandlerP, Mask) != -1;
}

bool CQmfActor1::RemoveHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(true) &&
           m_ReactorP->remove_handler(HandlerP, Mask | ACE_Event_Handler::DONT_CALL) != -1;
}

bool CQmfActor1::ScheduleWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(false) && m_ReactorP->schedule_wakeup(HandlerP, Mask) != -1;
}

bool CQmfActor1::CancelWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(true) && m_ReactorP->cancel_wakeup(HandlerP, Mask) != -1;
}

long CQmfActor1::ScheduleTimer(ACE_Event_Handler* HandlerP, const void* ArgP, uint32_t DeltaMs,
                               uint32_t IntervalMs)
{
    if (!OnThreadWhile(false)) return -1;
    ACE_Time_Value Delta;
    Delta.msec(static_cast<long>(DeltaMs));
    ACE_Time_Value Interval;
    Interval.msec(static_cast<long>(IntervalMs));
    return m_ReactorP->schedule_timer(HandlerP, ArgP, Delta, Interval);
}

bool CQmfActor1::CancelTimer(long TimerId)
{
    return OnThreadWhile(true) && m_ReactorP->cancel_timer(TimerId, nullptr, 1) == 1;
}
