// The live pools of the process and a snapshot of each one's status block, as a list and as JSON
// text. Every pool enters the list when it is constructed and leaves it when it is destroyed.
#pragma once

#include "Qmf/CQmfPool.h"

#include <cstdint>
#include <string>
#include <vector>

struct QmfPoolStats
{
    std::string Name;
    std::string Type;
    uint32_t TotalSpace = 0;
    uint32_t MaxChunk = 0;
    uint32_t Overhead = 0;
    // False when updates never paused long enough for a consistent copy: Data then holds the
    // counters read one by one.
    bool Consistent = true;
    CQmfPool::DataSet Data{};
};

// Any thread; never waits for a pool's writers.
std::vector<QmfPoolStats> QmfPoolSnapshot();

// One JSON array of objects with the members named as the fields, the DataSet's counters
// (Free, Unavail, Used, Collisions, Mallocs, MallocFails, Frees) among them.
std::string QmfPoolStatsJson(const std::vector<QmfPoolStats>& Pools);
