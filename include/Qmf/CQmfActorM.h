// An actor with up to 32 threads sharing one inbox, woken through a semaphore.
#pragma once

#include "Qmf/CQmfActor.h"

#include <ace/Task.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// As with CQmfActor1, a class that overrides the thread hooks calls Shutdown() in its own
// destructor.
class CQmfActorM : public CQmfActor, public ACE_Task<ACE_MT_SYNCH>
{
public:
    static constexpr uint32_t MaxThreads = 32;
    static constexpr long DefaultFlags = THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED;

    CQmfActorM(const char* NameP, uint32_t ThreadCnt, long Flags = DefaultFlags,
               long Priority = ACE_DEFAULT_THREAD_PRIORITY);
    ~CQmfActorM() override;

    // Starts the threads and returns once they all run (0), or QmfRc::UnexpectedError.
    uint32_t Startup();
    // Stops every thread and waits until they have left; not from one of the actor's threads.
    uint32_t Shutdown();

    bool InMyThread() const override { return InOneOfMyThreads(); }
    bool InOneOfMyThreads() const;
    uint32_t ThreadCount() const { return m_ThreadCnt; }

protected:
    virtual void ServiceThreadInit(uint32_t) {}
    virtual void ServiceThreadFini(uint32_t) {}
    virtual bool CheckStop(uint32_t) { return true; }
    virtual void BeginStop(uint32_t) {}

    int open(void* ArgP) override;
    int close(u_long Flags) override;
    int svc() override;

private:
    void RunOne();

    std::atomic<uint32_t> m_Started{0};
    uint32_t m_ThreadCnt;
    long m_Priority;
    long m_Flags;
    std::atomic<ACE_thread_t> m_ThreadIds[MaxThreads];
    std::mutex m_JoinMutex;
};
