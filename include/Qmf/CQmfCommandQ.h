// An actor's inbox: an intrusive first-in first-out queue of commands.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/TQmfRef.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class ACE_Semaphore;
class CQmfActor1;
class CQmfReactor;

// The recursive mutex is held only while linking and unlinking. A queue built with a semaphore
// (multi-thread actors) releases it once per command. A queue bound to an owner (single-thread
// actors) wakes the owner's reactor through a wake-up handle of its own, and only when the
// queue goes from empty to non-empty: at most one wake-up is ever in flight whatever the queue
// length, so posting never blocks and the wake-up channel cannot fill.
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

    // For the one consumer of an owned queue: unlinks up to MaxCount commands, oldest first,
    // into OutP; *MoreP tells whether commands remain. The mutex is taken only when the
    // commands taken over last time are used up, and then moves everything queued since in one
    // step.
    size_t GetBatch(TQmfRef<CQmfCommand>* OutP, size_t MaxCount, bool* MoreP);
    // For the consumer, once GetBatch reported nothing more and the batch has run: re-arms the
    // owner's wake-up, or returns true when commands came in meanwhile.
    bool Rearm();

    // On the owner's thread: registers the wake-up handle with the owner's reactor (input,
    // edge-triggered, the owner as handler), whose handle_input then calls GetBatch.
    void SetOwner(CQmfActor1* OwnerP);

    // Wakes the owner even though nothing was queued (a no-op while a wake-up is in flight).
    void Wake();

    void ReleaseOne();
    uint32_t Length() const { return m_Count.load(std::memory_order_acquire); }

    // Refuses further commands, waits until no wake-up is being sent and withdraws the wake-up
    // handle, so that the owner's reactor may be destroyed.
    void Close();
    void DiscardAll(uint32_t Rc);

    // Wake-ups sent so far.
    uint64_t Wakeups() const { return m_Wakeups.load(std::memory_order_relaxed); }

private:
    int ArmWakeLocked();
    bool TakeOver();
    void SendWake(int WakeFd);
    static CQmfCommand* TakeHead(CQmfCommand*& HeadP);

    // Posted commands not yet taken over by the consumer.
    CQmfCommand* m_HeadP = nullptr;
    CQmfCommand* m_TailP = nullptr;
    // Taken over by the consumer of an owned queue, not yet handed out (its thread only).
    CQmfCommand* m_TakenP = nullptr;
    std::atomic<uint32_t> m_Count{0};
    ACE_Recursive_Thread_Mutex m_Mutex;
    std::unique_ptr<ACE_Semaphore> m_SemP;
    CQmfReactor* m_ReactorP = nullptr;
    int m_WakeFd = -1;
    bool m_WakePending = false;
    bool m_Closed = false;
    std::atomic<uint32_t> m_Notifiers{0};
    std::atomic<uint64_t> m_Wakeups{0};
};
