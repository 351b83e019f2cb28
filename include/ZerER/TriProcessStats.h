// Runtime figures of the whole process: the transport task, every live pool, the open
// descriptors and the resident memory, as a snapshot and as one JSON object.
#pragma once

#include "Qmf/QmfPoolStats.h"
#include "ZerER/TriTaskStats.h"

#include <cstdint>
#include <string>
#include <vector>

struct TriProcessStats
{
    TriTaskStats Task;
    std::vector<QmfPoolStats> Pools;
    // Entries of /proc/self/fd, and VmRSS of /proc/self/status in bytes; 0 when unreadable.
    uint32_t Descriptors = 0;
    uint64_t RssBytes = 0;
};

// Any thread; waits neither for the task nor for a pool's writers.
TriProcessStats Tri_ProcessStats();

// {"Task":{...},"Pools":[...],"Descriptors":N,"RssBytes":N}, the task and the pools as
// TriTaskStatsJson and QmfPoolStatsJson give them.
std::string TriProcessStatsJson(const TriProcessStats& Stats);
