// The events on which callers of synchronous requests wait, kept for reuse.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <mutex>
#include <vector>

class ACE_Event_Base;

// Owned by the transport task and counted, so that a caller still waiting keeps it alive while
// the task goes. Any thread.
class CTriEventPool : public CQmfVRefObj
{
public:
    CTriEventPool() = default;
    ~CTriEventPool() override;
    CTriEventPool(const CTriEventPool&) = delete;
    CTriEventPool& operator=(const CTriEventPool&) = delete;

    // An auto-reset event, not signalled.
    ACE_Event_Base* Get();
    void Put(ACE_Event_Base* EventP);
    size_t Idle() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<ACE_Event_Base*> m_Free;
};
