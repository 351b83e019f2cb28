// Thread priorities counted from either end of a policy's range.
#include "Qmf/CQmfThreadPriority.h"

#include <ace/Sched_Params.h>

// Walks Offset steps inward from the top or bottom of a policy's priority range, using ACE to find
// each neighbour, so an offset of 0 gives the end of the range itself.
long CQmfThreadPriority::FromHighest(int Policy, unsigned Offset)
{
    int Priority = ACE_Sched_Params::priority_max(Policy);
    for (unsigned i = 0; i < Offset; ++i)
        Priority = ACE_Sched_Params::previous_priority(Policy, Priority);
    return Priority;
}

long CQmfThreadPriority::FromLowest(int Policy, unsigned Offset)
{
    int Priority = ACE_Sched_Params::priority_min(Policy);
    for (unsigned i = 0; i < Offset; ++i)
        Priority = ACE_Sched_Params::next_priority(Policy, Priority);
    return Priority;
}
