// The tools that hold a descriptor per client (qmsim, qmsoak) raise their soft limit of open
// files to the hard one at start.
#pragma once

#include <sys/resource.h>

inline void RaiseFileLimit()
{
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == Limit.rlim_max) return;
    Limit.rlim_cur = Limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &Limit);
}
