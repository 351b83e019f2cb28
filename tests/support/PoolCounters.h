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
