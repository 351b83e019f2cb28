// Reading a pool's statistics in tests.
#pragma once

#include "Qmf/CQmfPool.h"

#include <gtest/gtest.h>

// The pool's counters; with no update in progress, one attempt must be enough.
inline CQmfPool::DataSet PoolCounters(CQmfPool* PoolP)
{
    CQmfPool::DataSet Data{};
    EXPECT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    return Data;
}

// Bytes held from a pool that other threads (the ticker, the task) use meanwhile: the counters
// are read again until no update was in progress.
inline uint32_t PoolUsed(CQmfPool* PoolP)
{
    CQmfPool::DataSet Data{};
    while (!PoolP->StatusP()->Get(&Data, 1000)) {
    }
    return Data.Used;
}
