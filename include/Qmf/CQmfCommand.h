// A unit of work posted to an actor and executed on the actor's thread.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <cstdint>

using CmdPriorityType = uint32_t;

class CQmfCommandQ;

// Queues are intrusive: a command sits in at most one queue at a time, and the queue holds one
// reference on it while it is there. Execution order is strictly first-in first-out; the
// priority is carried but ignored.
class CQmfCommand : public virtual CQmfVRefObj
{
public:
    explicit CQmfCommand(CmdPriorityType Priority = 0) : m_Priority(Priority) {}
    CQmfCommand(const CQmfCommand&) = delete;
    CQmfCommand& operator=(const CQmfCommand&) = delete;
    ~CQmfCommand() override;

    virtual void Execute() = 0;

    // Called instead of Execute when the command will never run: the actor it was posted to was
    // not running, or its thread ended with the command still queued. Commands that a caller
    // waits for end the wait here; the default does nothing.
    virtual void Discard(uint32_t Rc);

    bool IsInQ() const { return m_InQ; }
    CmdPriorityType Priority() const { return m_Priority; }

private:
    friend class CQmfCommandQ;

    bool m_InQ = false;
    CQmfCommand* m_NextP = nullptr;
    CmdPriorityType m_Priority;
};
