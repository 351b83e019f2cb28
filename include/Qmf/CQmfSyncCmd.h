// A command whose poster waits for its result.
#pragma once

#include "Qmf/CQmfCommand.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CQmfActor;

// Run() executes on the actor's thread and gives the result. A command the actor will never run
// (it is not running, or stops first) completes with TriRc::Stopped, so the wait always ends.
class CQmfSyncCmd : public CQmfCommand
{
public:
    // Posts the command and waits for its result. On the actor's own thread it runs at once.
    uint32_t PostAndWait(CQmfActor& Actor);
    // The two halves of PostAndWait: Start runs the command at once on the actor's own thread
    // and posts it otherwise; Wait returns its result once it ran or was refused. The poster
    // holds a reference from Start to the end of Wait.
    void Start(CQmfActor& Actor);
    uint32_t Wait();

protected:
    virtual uint32_t Run() = 0;

private:
    void Execute() final;
    void Discard(uint32_t Rc) final;
    void Complete(uint32_t Rc);

    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Completed = false;
    uint32_t m_Result = 0;
};
