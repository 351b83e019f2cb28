// The single-thread actor: start/stop protocol, service loop and bounded inbox dispatch.
#include "Qmf/CQmfActor1.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfReactor.h"
#include "qmf/QmfThread.h"

#include <ace/Log_Msg.h>

#include <memory>

namespace {
// Two seconds: the longest wait asked of the reactor in a pass that starts without a backlog.
constexpr int64_t LoopTimeoutUsec = 2000000;
}

CQmfActor1::CQmfActor1(const char* NameP, long Flags, long Priority)
    : CQmfActor(NameP, false), m_Priority(Priority), m_Flags(Flags)
{
}

CQmfActor1::~CQmfActor1()
{
    Shutdown(true);
    // A thread cannot wait for its own end, so the join is left out when the actor is destroyed on
    // its own thread.
    if (!InMyThread()) Join();
}

bool CQmfActor1::InMyThread() const
{
    return ACE_OS::thr_equal(ACE_OS::thr_self(), m_ThreadId.load(std::memory_order_acquire));
}

// Only the caller that moves the state from idle to starting activates the thread; others that
// come meanwhile just wait for the outcome.
uint32_t CQmfActor1::Startup()
{
    if (ChangeState(RunIdle, RunStarting)) {
        if (!QmfActivate(*this, m_Flags, 1, m_Priority, NameP())) {
            ACE_ERROR((LM_ERROR, ACE_TEXT("CQmfActor1::open: FAILURE in activate\n")));
            // Back to idle, so that waiters are let go and a later Startup can try again.
            SetState(RunIdle);
            return QmfRc::UnexpectedError;
        }
    }
    WaitWhileState(RunStarting, 50);
    return RunState() == RunRunning ? 0 : QmfActorStateFailure;
}

// Without Sync this only asks for the stop. Whoever wins the change to RunStopping wakes the loop;
// a caller that loses it has nothing to wake and at most waits.
uint32_t CQmfActor1::Shutdown(bool Sync)
{
    switch (RunState()) {
    case RunIdle:
    case RunStopped:
        // The state turns to stopped in close, while the thread is still on its way out, so a
        // synchronous caller has to join even now.
        if (Sync && !InMyThread()) Join();
        return 0;
    case RunStarting:
        WaitWhileState(RunStarting, 100);
        // Idle after starting means that the activation failed and there is no thread to stop.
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
    // Several threads may shut the actor down at once; the lock lets them into wait one after the
    // other.
    std::lock_guard<std::mutex> Lock(m_JoinMutex);
    wait();
}

// Runs the whole service loop on the caller's thread and returns after the stop. No task thread
// calls close here, so it is called by hand to reach RunStopped.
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
    auto ReactorP = std::make_unique<CQmfReactor>(m_TimerClockP, &m_Load);
    m_ReactorP = ReactorP.get();
    m_Q.SetOwner(this);
    // Announced only when thread id, reactor and inbox owner are in place, because from here on
    // Startup returns and Qi accepts commands.
    SetState(RunRunning);
    QmfNameThread(NameP());

    ServiceThreadInit();
    while (RunState() != RunStopping)
        RunPass();
    // Passes go on after BeginStop, so commands and events still arrive until CheckStop agrees to
    // end.
    BeginStop();
    while (!CheckStop())
        RunPass();
    ServiceThreadFini();

    m_Q.Close();
    m_Q.DiscardAll(TriRc::Stopped);
    // Cleared before the reactor is destroyed, so that a handler calling back during destruction
    // is refused by OnThreadWhile.
    m_ReactorP = nullptr;
    ReactorP.reset();
    return 0;
}

// One event-loop pass: sockets, timers and inbox, with at most MaxCommandsPerPass commands.
// While commands remain from the last pass the reactor is only polled, and the inbox is drained
// here instead of through a wake-up; when the reactor watches nothing but the inbox and has no
// timer, there is nothing to poll and the pass is the drain alone.
void CQmfActor1::RunPass()
{
    // One budget for the whole pass: when handle_input has drained already, the drain after the
    // reactor gets only what is left.
    m_PassBudget = MaxCommandsPerPass;
    if (m_Backlog && m_ReactorP->WatchesAtMost(1)) {
        DrainInbox();
        return;
    }
    const int Dispatched = m_ReactorP->RunPass(m_Backlog ? 0 : LoopTimeoutUsec);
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
        // Drops each reference right after its command has run instead of holding it until the
        // batch is done.
        Batch[i] = static_cast<CQmfCommand*>(nullptr);
    }
    // Rearm is called only when the batch left nothing behind; a true result also counts as
    // backlog, so the next pass does not block.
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

// The reactor may be used only from the actor's own thread. Registering needs RunRunning, while
// removing and cancelling are also let through during the stop, so that handlers can be taken down
// then.
bool CQmfActor1::OnThreadWhile(bool AlsoStopping) const
{
    const uint32_t State = RunState();
    return InMyThread() && m_ReactorP &&
           (State == RunRunning || (AlsoStopping && State == RunStopping));
}

bool CQmfActor1::RegisterHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(false) && m_ReactorP->Register(HandlerP->get_handle(), HandlerP, Mask);
}

bool CQmfActor1::RemoveHandler(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(true) &&
           m_ReactorP->Remove(HandlerP->get_handle(), Mask | ACE_Event_Handler::DONT_CALL);
}

bool CQmfActor1::ScheduleWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(false) && m_ReactorP->ScheduleWakeup(HandlerP->get_handle(), Mask);
}

bool CQmfActor1::CancelWakeup(ACE_Event_Handler* HandlerP, ACE_Reactor_Mask Mask)
{
    return OnThreadWhile(true) && m_ReactorP->CancelWakeup(HandlerP->get_handle(), Mask);
}

long CQmfActor1::ScheduleTimer(ACE_Event_Handler* HandlerP, const void* ArgP, uint32_t DeltaMs,
                               uint32_t IntervalMs)
{
    if (!OnThreadWhile(false)) return -1;
    // Widened before multiplying, since 5000000 ms is 5000000000 microseconds, more than 32 bits
    // hold.
    return m_ReactorP->ScheduleTimer(HandlerP, ArgP, int64_t(DeltaMs) * 1000,
                                     int64_t(IntervalMs) * 1000);
}

bool CQmfActor1::CancelTimer(long TimerId)
{
    return OnThreadWhile(true) && m_ReactorP->CancelTimer(TimerId);
}
