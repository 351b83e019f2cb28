// Malloc pool: limit, fill pattern, statistics and trace lines.
#include "Qmf/CMallocPool.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

CQmfPool::DataSet Counters(CQmfPool* PoolP)
{
    CQmfPool::DataSet Data{};
    EXPECT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    return Data;
}

TEST(CMallocPool, LimitCountsRequestedBytes)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(1000, false, "limited");
    auto* MallocPoolP = static_cast<CMallocPool*>(PoolP.Get());
    void* AP = PoolP->Malloc(600);
    void* BP = PoolP->Malloc(400);
    ASSERT_NE(AP, nullptr);
    ASSERT_NE(BP, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PoolP->Malloc(1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Malloc Failed for CMallocPool limited\n");
    EXPECT_EQ(Counters(PoolP).MallocFails, 1u);
    EXPECT_EQ(MallocPoolP->UsedSpace(), 1000u);
    CQmfPool::Free(BP);
    BP = PoolP->Malloc(400);
    EXPECT_NE(BP, nullptr);
    CQmfPool::Free(AP);
    CQmfPool::Free(BP);
    EXPECT_EQ(MallocPoolP->UsedSpace(), 0u);
}

TEST(CMallocPool, ZeroLimitMeansNone)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    EXPECT_EQ(static_cast<CMallocPool*>(PoolP.Get())->MaxSpace(), 0xFFFFFFFFu);
    void* DataP = PoolP->Malloc(1 << 20);
    EXPECT_NE(DataP, nullptr);
    CQmfPool::Free(DataP);
}

TEST(CMallocPool, NewBlockReadsAs0x55UpToRoundedSize)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    for (uint32_t Size : {1u, 8u, 13u, 100u}) {
        auto* DataP = static_cast<uint8_t*>(PoolP->Malloc(Size));
        uint32_t Rounded = (Size + 7) & ~7u;
        for (uint32_t i = 0; i < Rounded; ++i)
            ASSERT_EQ(DataP[i], 0x55) << Size << " @" << i;
        EXPECT_EQ(CQmfPool::Size(DataP), Size);
        CQmfPool::Free(DataP);
    }
}

TEST(CMallocPool, StatisticsAndTraceLines)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "traced", nullptr, true);
    EXPECT_EQ(PoolP->StatusP()->DebugPrintfs, 1);
    testing::internal::CaptureStderr();
    void* DataP = PoolP->Malloc(13);
    CQmfPool::DataSet Data = Counters(PoolP);
    EXPECT_EQ(Data.Mallocs, 1u);
    EXPECT_EQ(Data.Used, 13u);
    EXPECT_EQ(Data.Unavail, 19u);
    EXPECT_EQ(Data.Free, uint32_t(-13));
    EXPECT_EQ(PoolP->RefCount(), 2u);
    CQmfPool::Free(DataP);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "+ new Object (size: 13) (Used: 13, Free: -13, Unavail: 19, m_Used: 13\n"
              "- old Object (size: 13) (Used: 0, Free: 0, Unavail: 0, m_Used: 0\n");
    Data = Counters(PoolP);
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(PoolP->RefCount(), 1u);
}

TEST(CMallocPool, PoolLessBlockHasNoPool)
{
    void* DataP = CMallocPool::DefaultMalloc(24, nullptr);
    ASSERT_NE(DataP, nullptr);
    EXPECT_EQ((static_cast<CMallocPool::BufHead*>(DataP) - 1)->PoolP, nullptr);
    EXPECT_EQ(CQmfPool::Size(DataP), 24u);
    CQmfPool::Free(DataP);
}

} // namespace
