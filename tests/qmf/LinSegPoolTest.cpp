// Linear segment pool: segment size limits, buffer exhaustion and recycling, statistics.
#include "Qmf/CLinSegPool.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks a pool that cuts segments one behind the other from fixed-size buffers, using its calls,
// its statistics and the head in front of a segment. A request consumes its size plus 16, rounded
// up to 8, so 10 bytes take 32. Freed space is not reused piece by piece: a buffer starts again
// from empty only when it has left the free list and its last segment is freed. The tests follow
// this through reference counts and through snapshots of the counters taken here.
CQmfPool::DataSet Counters(CQmfPool* PoolP)
{
    CQmfPool::DataSet Data{};
    EXPECT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    return Data;
}

struct SizeCase
{
    uint32_t Size;
    bool Fits;
};

class LinSegSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(LinSegSizes, SegmentMustFitOneBuffer)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 4096, false, "sizes");
    testing::internal::CaptureStderr();
    void* DataP = PoolP->Malloc(GetParam().Size);
    // A size that can never fit is refused silently, unlike an exhausted pool, which writes a line
    // to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(DataP != nullptr, GetParam().Fits);
    if (DataP) {
        std::memset(DataP, 0x5A, GetParam().Size);
        EXPECT_EQ(CQmfPool::Size(DataP), GetParam().Size);
        CQmfPool::Free(DataP);
    } else {
        // The silent refusal is still counted.
        EXPECT_EQ(Counters(PoolP).MallocFails, 1u);
    }
}

// 1008 is the buffer less the 16-byte head. 0xFFFFFFF8 plus 16 wraps to 8 in 32 bits, so a limit
// tested only after that addition would let it through.
INSTANTIATE_TEST_SUITE_P(On1024ByteBuffers, LinSegSizes,
                         testing::Values(SizeCase{1, true}, SizeCase{8, true}, SizeCase{1008, true},
                                         SizeCase{0, false}, SizeCase{1009, false},
                                         SizeCase{1016, false}, SizeCase{1024, false},
                                         SizeCase{5000, false}, SizeCase{0xFFFFFFF8, false}));

TEST(CLinSegPool, ExhaustedBufferComesBackEmptyAfterItsLastSegment)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 1024, false, "one");
    auto* LinP = static_cast<CLinSegPool*>(PoolP.Get());
    ASSERT_EQ(LinP->BufCount(), 1u);
    void* AP = PoolP->Malloc(500); // segment 520
    void* BP = PoolP->Malloc(400); // segment 416, 936 consumed
    ASSERT_NE(AP, nullptr);
    ASSERT_NE(BP, nullptr);
    // The head lies directly before the data, so one step back reaches the owning buffer.
    auto* BufP = (static_cast<CLinSegBuf::LinSegHead*>(AP) - 1)->BufP;
    EXPECT_EQ(BufP->Used(), 936u);
    // One reference for each of the two segments and one for the free list.
    EXPECT_EQ(BufP->RefCount(), 3u);

    testing::internal::CaptureStderr();
    // 100 bytes need 120 and only 88 are left. The failed attempt also takes the buffer off the
    // list, which drops the count from 3 to 2.
    EXPECT_EQ(PoolP->Malloc(100), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Malloc Failed in CLinSegPool one\n");
    EXPECT_EQ(LinP->FreeListLength(), 0u);

    CQmfPool::Free(AP);
    EXPECT_EQ(LinP->FreeListLength(), 0u);
    EXPECT_EQ(BufP->RefCount(), 1u);
    CQmfPool::Free(BP);
    // The last segment brings the count to zero, which empties the buffer and lists it again with
    // one reference.
    EXPECT_EQ(LinP->FreeListLength(), 1u);
    EXPECT_EQ(BufP->RefCount(), 1u);
    EXPECT_EQ(BufP->Used(), 0u);

    void* WholeP = PoolP->Malloc(1008);
    EXPECT_NE(WholeP, nullptr);
    CQmfPool::Free(WholeP);
}

TEST(CLinSegPool, BufferStillListedKeepsItsConsumedSpace)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 1024, false, "kept");
    void* AP = PoolP->Malloc(100);
    auto* BufP = (static_cast<CLinSegBuf::LinSegHead*>(AP) - 1)->BufP;
    CQmfPool::Free(AP);
    // The list still holds its reference, so the count falls from 2 to 1, never reaches zero, and
    // the 120 bytes stay consumed.
    EXPECT_EQ(BufP->Used(), 120u);
    EXPECT_EQ(BufP->RefCount(), 1u);
    EXPECT_EQ(static_cast<CLinSegPool*>(PoolP.Get())->FreeListLength(), 1u);
}

TEST(CLinSegPool, SegmentsAreCutFrontToBackAndCounted)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 3000, false, "cut");
    // 3000 bytes are rounded up to three whole buffers.
    EXPECT_EQ(static_cast<CLinSegPool*>(PoolP.Get())->BufCount(), 3u);
    EXPECT_EQ(PoolP->StatusP()->TotalSpace, 3072u);
    EXPECT_STREQ(PoolP->StatusP()->Type, "Linear");
    auto* AP = static_cast<uint8_t*>(PoolP->Malloc(10));
    auto* BP = static_cast<uint8_t*>(PoolP->Malloc(30));
    EXPECT_EQ(BP - AP, 32); // round8(10 + 16)
    CQmfPool::DataSet Data = Counters(PoolP);
    EXPECT_EQ(Data.Mallocs, 2u);
    EXPECT_EQ(Data.Used, 40u);
    // Unavail is the overhead of live segments: 80 bytes consumed less 40 requested.
    EXPECT_EQ(Data.Unavail, 32u + 48u - 40u);
    EXPECT_EQ(Data.Free, 3072u - 80u);
    CQmfPool::Free(AP);
    CQmfPool::Free(BP);
    Data = Counters(PoolP);
    EXPECT_EQ(Data.Frees, 2u);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(Data.Free, 3072u);
}

} // namespace
