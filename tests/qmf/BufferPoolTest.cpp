// Buffer pool: carving geometry, exhaustion, oversize refusals, statistics and lifetime.
#include "Qmf/CBufferPool.h"

#include "support/PoolCounters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks a pool that serves fixed-size buffers, from the way they are laid out in blocks to its
// counters, refusals and lifetime. The pool is held through a counted reference, and each buffer
// handed out holds another one until it is freed. Tests therefore return their buffers before they
// expect a reference count of 1. Byte counters follow the sizes asked for, while free space
// changes by whole buffers.
struct Geometry
{
    uint32_t BufSize, BufCount;
    uint32_t Stride, PerBlock, Blocks;
};

class BufferPoolGeometry : public testing::TestWithParam<Geometry>
{
};

TEST_P(BufferPoolGeometry, CarvesAndCountsAsLaidOut)
{
    const Geometry& G = GetParam();
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(G.BufSize, G.BufCount, false, "geo");
    auto& Pool = static_cast<CBufferPool&>(*PoolP);
    EXPECT_EQ(Pool.Stride(), G.Stride);
    EXPECT_EQ(Pool.BuffersPerBlock(), G.PerBlock);
    EXPECT_EQ(Pool.BlockCount(), G.Blocks);
    const CQmfPool::Status* S = Pool.StatusP();
    EXPECT_EQ(S->MaxChunk, G.BufSize);
    EXPECT_EQ(S->TotalSpace, G.BufSize * G.BufCount);
    // Each buffer costs its stride less its usable size: for 512 buffers of 100 bytes that is 512
    // * (120 - 100) = 10240, plus the pool object itself.
    EXPECT_EQ(S->Overhead, G.BufCount * (G.Stride - G.BufSize) + sizeof(CBufferPool));
    EXPECT_EQ(S->Data.Free, S->TotalSpace);
    EXPECT_STREQ(S->Type, "Buffer");

    // Every buffer can be had once, each is distinct and writable over its whole size.
    std::vector<void*> Held;
    std::set<void*> Distinct;
    for (uint32_t i = 0; i < G.BufCount; ++i) {
        void* DataP = Pool.Malloc(G.BufSize);
        ASSERT_NE(DataP, nullptr) << i;
        // Filling the whole size would damage a neighbour's header if buffers overlapped, and the
        // frees below depend on those headers.
        std::memset(DataP, 0xA5, G.BufSize);
        Held.push_back(DataP);
        Distinct.insert(DataP);
    }
    EXPECT_EQ(Distinct.size(), G.BufCount);
    EXPECT_EQ(Pool.Malloc(G.BufSize), nullptr);
    for (void* DataP : Held)
        CQmfPool::Free(DataP);
    EXPECT_EQ(PoolCounters(PoolP).Free, S->TotalSpace);
    EXPECT_EQ(PoolP->RefCount(), 1u);
}

// The listed strides are the size plus 16, rounded up to a multiple of 8: 100 gives 120. 2500
// buffers at 1092 per block need 3 blocks. A stride of 131056 still fits a block once; 131064 does
// not, so blocks are 0, yet the buffers must still be served. Size 0 keeps a stride of 16, so
// addresses stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BufferPoolGeometry,
    testing::Values(Geometry{100, 512, 120, 1092, 1}, Geometry{100, 2500, 120, 1092, 3},
                    Geometry{0, 9000, 16, 8191, 2}, Geometry{131040, 3, 131056, 1, 3},
                    Geometry{131041, 2, 131064, 0, 0}, Geometry{200000, 3, 200016, 0, 0}));

TEST(CBufferPool, OneBlockFor512BuffersAndThe513thFailsSilently)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(100, 512, false, "five12");
    auto* BufferPoolP = static_cast<CBufferPool*>(PoolP.Get());
    EXPECT_EQ(BufferPoolP->BlockCount(), 1u);
    std::vector<void*> Held;
    for (int i = 0; i < 512; ++i)
        Held.push_back(PoolP->Malloc(100));
    testing::internal::CaptureStderr();
    // Ten bytes would fit, so the only cause is that all buffers are out. That is counted but not
    // printed, unlike an oversize request.
    EXPECT_EQ(PoolP->Malloc(10), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.MallocFails, 1u);
    EXPECT_EQ(Data.Mallocs, 512u);
    EXPECT_EQ(Data.Free, 0u);
    for (void* DataP : Held)
        CQmfPool::Free(DataP);
}

TEST(CBufferPool, OversizeRequestIsRefusedWithMessage)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(100, 4, false, "small");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PoolP->Malloc(101), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Malloc failed for CBufferPool (size > MaxChunk) (101 > 100) small\n");
    EXPECT_EQ(PoolCounters(PoolP).MallocFails, 1u);
    // The refusal used up no buffer, and a request of exactly the maximum is still served.
    void* DataP = PoolP->Malloc(100);
    EXPECT_NE(DataP, nullptr);
    CQmfPool::Free(DataP);
}

TEST(CBufferPool, StatisticsFollowEachHolderAndStackIsLifo)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(100, 8, false, "stats");
    void* AP = PoolP->Malloc(40);
    void* BP = PoolP->Malloc(100);
    CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Mallocs, 2u);
    // Used adds the requested sizes, 40 + 100. Unavail is the unused rest of those buffers, 100 -
    // 40 = 60, and Free is the six untouched ones, 6 * 100.
    EXPECT_EQ(Data.Used, 140u);
    EXPECT_EQ(Data.Unavail, 60u);
    EXPECT_EQ(Data.Free, 600u);
    EXPECT_EQ(CQmfPool::Size(AP), 40u);
    CQmfPool::Free(AP);
    // Freeing the 40-byte request returns its whole buffer: Free rises by 100 to 700, and the 60
    // unavailable bytes vanish.
    Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, 100u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(Data.Free, 700u);
    EXPECT_EQ(PoolP->Malloc(1), AP);
    CQmfPool::Free(AP);
    CQmfPool::Free(BP);
    Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Free, 800u);
    EXPECT_EQ(Data.Mallocs, Data.Frees);
}

// A buffer gets its header when first handed out: returned buffers come back first, the most
// recent on top, then those never used, in rising address order over the blocks.
TEST(CBufferPool, BuffersNeverHandedOutFollowTheReturnedOnesInAddressOrder)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(60000, 5, false, "lazy");
    auto* BufferPoolP = static_cast<CBufferPool*>(PoolP.Get());
    // Two per block means five buffers take 2 + 2 + 1, so three blocks.
    ASSERT_EQ(BufferPoolP->BuffersPerBlock(), 2u);
    void* AP = PoolP->Malloc(1);
    void* BP = PoolP->Malloc(1);
    EXPECT_EQ(static_cast<uint8_t*>(BP) - static_cast<uint8_t*>(AP), BufferPoolP->Stride());
    CQmfPool::Free(AP);
    // The returned buffer goes out again before any that was never used.
    EXPECT_EQ(PoolP->Malloc(1), AP);
    std::vector<void*> Rest;
    for (int i = 0; i < 3; ++i)
        Rest.push_back(PoolP->Malloc(1));
    // The second block's two buffers, then the third block's one.
    EXPECT_EQ(static_cast<uint8_t*>(Rest[1]) - static_cast<uint8_t*>(Rest[0]),
              BufferPoolP->Stride());
    EXPECT_EQ(BufferPoolP->BlockCount(), 3u);
    EXPECT_EQ(PoolP->Malloc(1), nullptr);
    // The first two, the reused one and the last three make 2 + 1 + 3 = 6; the failed request is
    // not included.
    EXPECT_EQ(PoolCounters(PoolP).Mallocs, 6u);
    CQmfPool::Free(AP);
    CQmfPool::Free(BP);
    for (void* DataP : Rest)
        CQmfPool::Free(DataP);
    EXPECT_EQ(PoolP->RefCount(), 1u);
}

TEST(CBufferPool, OutstandingBufferKeepsPoolAlive)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(64, 2, false, "alive");
    void* DataP = PoolP->Malloc(64);
    EXPECT_EQ(PoolP->RefCount(), 2u);
    // Gives up the test's own reference, so from here only the outstanding buffer keeps the pool's
    // memory valid for the write below.
    PoolP = static_cast<CQmfPool*>(nullptr);
    std::memset(DataP, 1, 64);
    CQmfPool::Free(DataP); // last reference: the pool and its blocks go here
}

} // namespace
