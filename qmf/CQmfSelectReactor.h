// The single-thread actor's reactor (not installed).
#pragma once

#include <ace/Select_Reactor.h>
#include <ace/Timer_Queue.h>

// The select reactor, without masking signals around each pass (the actors install no signal
// handlers on it), and able to tell whether it watches anything besides a few handles of its
// owner's.
class CQmfSelectReactor : public ACE_Select_Reactor
{
public:
    CQmfSelectReactor() : ACE_Select_Reactor(nullptr, nullptr, 0, nullptr, false) {}

    // True when at most Handles handles are registered and no timer is queued.
    bool WatchesAtMost(int Handles) const
    {
        return wait_set_.rd_mask_.num_set() + wait_set_.wr_mask_.num_set() +
                       wait_set_.ex_mask_.num_set() <=
                   Handles &&
               timer_queue_->is_empty();
    }
};
