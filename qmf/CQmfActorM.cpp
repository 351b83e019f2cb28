// The multi-thread actor: threads block on the inbox semaphore and run commands in turn.
#include "Qmf/CQmfActorM.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/QmfThread.h"

#include <ace/Log_Msg.h>

#include <cstdio>

// Runs the commands of one inbox on a fixed group of up to 32 threads. Startup activates them, and
// the last one to enter svc switches the state to running, for which the others wait; each then
// blocks in RunOne for its next command. Shutdown has to come from outside the group: it sets the
// stopping state, wakes the blocked threads, joins them and discards what is left in the inbox.
// m_Started numbers the threads on entry and counts them out again in close.
CQmfActorM::CQmfActorM(const char* NameP, uint32_t ThreadCnt, long Flags, long Priority)
    : CQmfActor(NameP, true), m_ThreadCnt(ThreadCnt), m_Priority(Priority), m_Flags(Flags)
{
    QMF_ASSERT(ThreadCnt <= 32);
    for (auto& Id : m_ThreadIds)
        Id.store(ACE_thread_t());
}

CQmfActorM::~CQmfActorM()
{
    if (!InOneOfMyThreads()) Shutdown();
}

bool CQmfActorM::InOneOfMyThreads() const
{
    const ACE_thread_t Self = ACE_OS::thr_self();
    for (uint32_t i = 0; i < m_ThreadCnt; ++i) {
        if (ACE_OS::thr_equal(Self, m_ThreadIds[i].load(std::memory_order_acquire))) return true;
    }
    return false;
}

uint32_t CQmfActorM::Startup()
{
    if (ChangeState(RunIdle, RunStarting)) {
        if (m_ThreadCnt == 0 ||
            !QmfActivate(*this, m_Flags, static_cast<int>(m_ThreadCnt), m_Priority, NameP())) {
            ACE_ERROR((LM_ERROR, ACE_TEXT("CQmfActorM::open: FAILURE in activate\n")));
            SetState(RunIdle);
            return QmfRc::UnexpectedError;
        }
    }
    WaitWhileState(RunStarting, 50);
    return 0;
}

uint32_t CQmfActorM::Shutdown()
{
    QMF_ASSERT(InOneOfMyThreads() == false);
    const uint32_t State = RunState();
    if (State == RunIdle) return 0;
    if (State != RunStopped) {
        WaitWhileState(RunStarting, 100);
        if (RunState() == RunIdle) return 0;
        ChangeState(RunRunning, RunStopping);
        // Every thread blocked on the semaphore wakes once and sees the stopping state; one
        // still busy in a command is released again at each step.
        for (uint32_t i = 0; i < m_ThreadCnt; ++i)
            m_Q.ReleaseOne();
        WaitWhileState(RunStopping, 100, [this] { m_Q.ReleaseOne(); });
    }
    // The threads have to be gone before the inbox is closed and emptied, as one of them might
    // still be taking a command.
    std::lock_guard<std::mutex> Lock(m_JoinMutex);
    wait();
    m_Q.Close();
    m_Q.DiscardAll(TriRc::Stopped);
    return 0;
}

void CQmfActorM::RunOne()
{
    TQmfRef<CQmfCommand> CmdP = m_Q.Get();
    // A release made only to wake a thread brings no command, so a null result is normal during a
    // stop.
    if (CmdP) CmdP->Execute();
}

int CQmfActorM::svc()
{
    const uint32_t Number = m_Started.fetch_add(1);
    m_ThreadIds[Number].store(ACE_OS::thr_self(), std::memory_order_release);
    if (Number == m_ThreadCnt - 1) SetState(RunRunning);
    char Name[256];
    std::snprintf(Name, sizeof(Name), "%s[%u]", NameP(), Number);
    QmfNameThread(Name);
    // An early thread that went on now would find RunStarting, leave the loop below at once and
    // end.
    WaitWhileState(RunStarting, 100);

    ServiceThreadInit(Number);
    while (RunState() == RunRunning)
        RunOne();
    BeginStop(Number);
    while (RunState() == RunStopping && !CheckStop(Number))
        RunOne();
    ServiceThreadFini(Number);
    return 0;
}

int CQmfActorM::open(void*)
{
    return 0;
}

int CQmfActorM::close(u_long)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last thread out.
    if (m_Started.fetch_sub(1) == 1) SetState(RunStopped);
    return 0;
}
