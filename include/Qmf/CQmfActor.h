// The abstract actor: a name, an inbox and a run state; other threads reach its state only by
// posting commands.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/CQmfCommandQ.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CQmfActorMonitor;

// Run states, changed only by the start and stop transitions of the actor classes.
enum RunStateVal : uint32_t
{
    RunIdle = 0,     // constructed, never started
    RunStarting = 1, // thread(s) being created
    RunRunning = 2,  // commands, events and timers are dispatched
    RunStopping = 3, // a stop was requested; the thread is winding down
    RunStopped = 4,  // the thread has left its service loop
};

class CQmfActor
{
public:
    CQmfActor(const char* NameP, bool UseSemaphore);
    CQmfActor(const CQmfActor&) = delete;
    CQmfActor& operator=(const CQmfActor&) = delete;

    // Clears the pong flag and posts a ping command to the actor itself.
    virtual void Ping();
    // On the actor's thread, in answer to a ping: tells the monitor and sets the pong flag.
    virtual void Pong();
    virtual ~CQmfActor();
    virtual bool InMyThread() const = 0;

    // Posts a command. While the actor runs, the command goes into the inbox and 0 is returned.
    // Otherwise it is not run: Discard(TriRc::Stopped) is called, the reference taken here is
    // dropped (destroying a command nobody else holds) and TriRc::Stopped is returned.
    // A null command is ignored.
    uint32_t Qi(CQmfCommand* CmdP);

    uint32_t QLen() const { return m_Q.Length(); }
    uint32_t RunState() const { return m_RunState.load(std::memory_order_acquire); }
    const char* NameP() const { return m_Name; }
    uint32_t CheckPong() const { return m_Pong.load(std::memory_order_acquire); }

    // Attaches the monitor (once) and registers the actor with it; the destructor unregisters.
    void Monitor(CQmfActorMonitor* MonitorP);

    // Live actors in the process.
    static uint32_t InstanceCount();

    // Wake-ups the inbox has sent to the actor's reactor.
    uint64_t InboxWakeups() const { return m_Q.Wakeups(); }

protected:
    bool ChangeState(uint32_t From, uint32_t To);
    void SetState(uint32_t To);

    // Waits while the run state is State: every state change ends the wait at once. StepMs
    // bounds each wait; after a wait that saw no change OnStep runs, and the wait goes on.
    template <typename Step> void WaitWhileState(uint32_t State, uint32_t StepMs, Step&& OnStep);
    void WaitWhileState(uint32_t State, uint32_t StepMs)
    {
        WaitWhileState(State, StepMs, [] {});
    }

    CQmfCommandQ m_Q;

private:
    char m_Name[32];
    CQmfActorMonitor* m_MonitorP = nullptr;
    std::atomic<uint32_t> m_Pong{0};
    std::atomic<uint32_t> m_RunState{RunIdle};
    std::mutex m_StateMutex;
    std::condition_variable m_StateChanged;
};

template <typename Step>
void CQmfActor::WaitWhileState(uint32_t State, uint32_t StepMs, Step&& OnStep)
{
    std::unique_lock<std::mutex> Lock(m_StateMutex);
    while (RunState() == State) {
        if (m_StateChanged.wait_for(Lock, std::chrono::milliseconds(StepMs),
                                    [&] { return RunState() != State; }))
            return;
        Lock.unlock();
        OnStep();
        Lock.lock();
    }
}

// Answers a ping on the pinged actor's thread.
class CQmfCmd_PingActor : public CQmfCommand
{
public:
    explicit CQmfCmd_PingActor(CQmfActor* ActorP) : m_ActorP(ActorP) {}
    void Execute() override { m_ActorP->Pong(); }

private:
    CQmfActor* m_ActorP;
};
