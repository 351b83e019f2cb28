// An actor's inbox: an intrusive first-in first-out queue of commands.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/TQmfRef.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class ACE_Reactor_Notification_Strategy;
class ACE_Semaphore;
class CQmfActor1;

// The recursive mutex is held only while linking and unlinking. A queue built with a semaphore
// (multi-thread actors) releases it once per command; a queue bound to a reactor owner
// (single-thread actors) wakes that owner only when it goes from empty to non-empty, so at most
// one wake-up is ever in flight whatever the queue length, and posting never blocks.
class CQmfCommandQ
{
public:
    explicit CQmfCommandQ(bool UseSemaphore);
    CQmfCommandQ(const CQmfCommandQ&) = delete;
    CQmfCommandQ& operator=(const CQmfCommandQ&) = delete;
    // Whatever is still queued is discarded with TriRc::Stopped.
    ~CQmfCommandQ();

    // Takes a reference and appends the command; false (nothing taken) once the queue is closed.
    bool Add(CQmfCommand* CmdP);

    // With a semaphore, waits on it first (null when the wait fails). Null when empty.
    TQmfRef<CQmfCommand> Get();

    // Unlinks up to MaxCount commands, oldest first, into OutP; *MoreP tells whether commands
    // remain. A call that leaves the queue empty re-arms the owner's wake-up.
    size_t GetBatch(TQmfRef<CQmfCommand>* OutP, size_t MaxCount, bool* MoreP);

    // Binds wake-ups to the owner's reactor (read mask, the owner as handler).
    void SetOwner(CQmfActor1* OwnerP);

    // Wakes the owner even though nothing was queued (a no-op while a wake-up is in flight).
    void Wake();

    void ReleaseOne();
    uint32_t Length() const { return m_Count.load(std::memory_order_acquire); }

    // Refuses further commands and waits until no wake-up is being sent, so that the owner's
    // reactor may be destroyed.
    void Close();
    void DiscardAll(uint32_t Rc);

    // Reactor notifications sent so far.
    uint64_t Wakeups() const { return m_Wakeups.load(std::memory_order_relaxed); }

private:
    void NotifyOwner(ACE_Reactor_Notification_Strategy* StrategyP);

    CQmfCommand* m_HeadP = nullptr;
    CQmfCommand* m_TailP = nullptr;
    std::atomic<uint32_t> m_Count{0};
    std::unique_ptr<ACE_Reactor_Notification_Strategy> m_StrategyP;
    ACE_Recursive_Thread_Mutex m_Mutex;
    std::unique_ptr<ACE_Semaphore> m_SemP;
    bool m_WakePending = false;
    bool m_Closed = false;
    std::atomic<uint32_t> m_Notifiers{0};
    std::atomic<uint64_t> m_Wakeups{0};
};
