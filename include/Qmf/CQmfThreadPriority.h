// Steps along the platform's ladder of thread priorities for a scheduling policy.
#pragma once

#include <ace/os_include/os_pthread.h>

class CQmfThreadPriority
{
public:
    // Thread-creation flags that ask for a first-in first-out real-time thread at the priority
    // given with them (instead of inheriting the creator's scheduling).
    static constexpr long FifoThreadFlags =
        THR_NEW_LWP | THR_JOINABLE | THR_SCHED_FIFO | THR_EXPLICIT_SCHED;

    // The highest priority of Policy (an ACE_SCHED_* value), stepped down Offset levels.
    static long FromHighest(int Policy, unsigned Offset);
    // The lowest priority of Policy, stepped up Offset levels.
    static long FromLowest(int Policy, unsigned Offset);
};
