// Synchronous commands: the poster blocks until the actor ran or refused the command.
#include "Qmf/CQmfSyncCmd.h"

#include "Qmf/CQmfActor.h"
#include "Qmf/TQmfRef.h"

// Runs the command at once if the caller is on the actor's own thread, and otherwise queues it and
// sleeps until Execute or Discard stores a result through Complete.
uint32_t CQmfSyncCmd::PostAndWait(CQmfActor& Actor)
{
    // Keeps the command alive until Wait has read m_Result, whatever the actor releases.
    TQmfRef<CQmfCommand> HoldP(this);
    Start(Actor);
    return Wait();
}

void CQmfSyncCmd::Start(CQmfActor& Actor)
{
    if (Actor.InMyThread())
        Complete(Run());
    else
        Actor.Qi(this);
}

uint32_t CQmfSyncCmd::Wait()
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    m_Done.wait(Lock, [this] { return m_Completed; });
    return m_Result;
}

void CQmfSyncCmd::Execute()
{
    Complete(Run());
}

void CQmfSyncCmd::Discard(uint32_t Rc)
{
    Complete(Rc);
}

void CQmfSyncCmd::Complete(uint32_t Rc)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Result = Rc;
    m_Completed = true;
    m_Done.notify_all();
}
