// Malloc pool: limit, fill pattern, statistics, trace lines and the reuse of released blocks.
#include "Qmf/CMallocPool.h"

#include "support/PoolCounters.h"

#include <cstring>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

// Only the bytes asked for are charged against the limit, not the block heads: 600 + 400 fills a
// limit of 1000 exactly and both requests succeed.
TEST(CMallocPool, LimitCountsRequestedBytes)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(1000, false, "limited");
    auto* MallocPoolP = static_cast<CMallocPool*>(PoolP.Get());
    void* AP = PoolP->Malloc(600);
    void* BP = PoolP->Malloc(400);
    ASSERT_NE(AP, nullptr);
    ASSERT_NE(BP, nullptr);
    // Capturing starts after the two good requests, so the exact comparison below covers the text
    // of the one refusal alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(PoolP->Malloc(1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Malloc Failed for CMallocPool limited\n");
    EXPECT_EQ(PoolCounters(PoolP).MallocFails, 1u);
    EXPECT_EQ(MallocPoolP->UsedSpace(), 1000u);
    // Giving back 400 brings the charge down to 600, so the same size fits again. The refused
    // request must have left no charge behind, or 601 + 400 would pass the limit here.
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
    // A limit of 0 is replaced by the largest 32-bit value, so the ordinary limit check can stay
    // in place and a request for 1 MiB passes it.
    EXPECT_EQ(static_cast<CMallocPool*>(PoolP.Get())->MaxSpace(), 0xFFFFFFFFu);
    void* DataP = PoolP->Malloc(1 << 20);
    EXPECT_NE(DataP, nullptr);
    CQmfPool::Free(DataP);
}

TEST(CMallocPool, NewBlockReadsAs0x55UpToRoundedSize)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    // The sizes cover both sides of the rounding: 1 becomes 8, 8 stays 8, 13 becomes 16 and 100
    // becomes 104.
    for (uint32_t Size : {1u, 8u, 13u, 100u}) {
        auto* DataP = static_cast<uint8_t*>(PoolP->Malloc(Size));
        // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 13 + 7 is 20,
        // which is cut to 16. The fill must reach into this padding too.
        uint32_t Rounded = (Size + 7) & ~7u;
        for (uint32_t i = 0; i < Rounded; ++i)
            ASSERT_EQ(DataP[i], 0x55) << Size << " @" << i;
        // The block remembers the size asked for, so 13 comes back as 13 and not as 16.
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
    CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Mallocs, 1u);
    EXPECT_EQ(Data.Used, 13u);
    // Used and Unavail together make 32 bytes for a request of 13; the 19 are the part the caller
    // can't use.
    EXPECT_EQ(Data.Unavail, 19u);
    // Without a limit there is no stock to count down from, so Free starts at 0 and wraps below
    // it. The trace line prints the same value as -13.
    EXPECT_EQ(Data.Free, uint32_t(-13));
    // A block that is out holds a reference to its pool, so the count is 2 here and falls back to
    // 1 after the release.
    EXPECT_EQ(PoolP->RefCount(), 2u);
    // The release has to come before the captured text is fetched, because it writes the second of
    // the two trace lines.
    CQmfPool::Free(DataP);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "+ new Object (size: 13) (Used: 13, Free: -13, Unavail: 19, m_Used: 13\n"
              "- old Object (size: 13) (Used: 0, Free: 0, Unavail: 0, m_Used: 0\n");
    Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(PoolP->RefCount(), 1u);
}

TEST(CMallocPool, PoolLessBlockHasNoPool)
{
    void* DataP = CMallocPool::DefaultMalloc(24, nullptr);
    ASSERT_NE(DataP, nullptr);
    // The head lies directly in front of the data, so one BufHead back from the data pointer
    // reaches it. A null PoolP there marks a block without a pool, and Size and Free must work on
    // it all the same.
    EXPECT_EQ((static_cast<CMallocPool::BufHead*>(DataP) - 1)->PoolP, nullptr);
    EXPECT_EQ(CQmfPool::Size(DataP), 24u);
    CQmfPool::Free(DataP);
}

// Requested size, and the size of a later request that reuses the block (the same rounded to 8)
// or not.
struct ReuseCase
{
    uint32_t First;
    uint32_t Then;
    // Sets how many heap blocks the second request may take: none when true, exactly one when
    // false.
    bool Reused;
};

class CMallocPoolReuse : public ::testing::TestWithParam<ReuseCase>
{
};

TEST_P(CMallocPoolReuse, ReleasedBlockIsHandedOutAgainForItsRoundedSize)
{
    const ReuseCase C = GetParam();
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "reuse");
    void* FirstP = PoolP->Malloc(C.First);
    // Overwrites the fill, so the 0x55 check further down can pass on a reused block only if the
    // pool has filled it again.
    std::memset(FirstP, 0, C.First);
    CQmfPool::Free(FirstP);
    // Read after the release, so the difference below belongs to the second request alone.
    // HeapBlocks is asked of the class and not of one pool, which is why only differences are
    // compared.
    const uint64_t HeapBefore = CMallocPool::HeapBlocks();
    auto* ThenP = static_cast<uint8_t*>(PoolP->Malloc(C.Then));
    // The heap may hand back the same address too; only the pool's own reuse takes none.
    EXPECT_EQ(CMallocPool::HeapBlocks() - HeapBefore, C.Reused ? 0u : 1u);
    if (C.Reused) {
        EXPECT_EQ(ThenP, FirstP);
    }
    // A reused block reads as a new one: the fill, its size, the statistics.
    for (uint32_t i = 0; i < QmfPoolRound8(C.Then); ++i)
        ASSERT_EQ(ThenP[i], 0x55) << i;
    // The head has to be rewritten on reuse: a block released as 97 bytes and handed out for 104
    // must now report 104.
    EXPECT_EQ(CQmfPool::Size(ThenP), C.Then);
    const CQmfPool::DataSet Data = PoolCounters(PoolP);
    // A reused block counts as an ordinary allocation, giving two Mallocs against one Free.
    EXPECT_EQ(Data.Mallocs, 2u);
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, C.Then);
    EXPECT_EQ(PoolP->RefCount(), 2u);
    CQmfPool::Free(ThenP);
    EXPECT_EQ(PoolCounters(PoolP).Used, 0u);
}

// 97 and 104 both round to 104, so the block is reused; 100 rounds to 104 but 105 to 112, so it is
// not. A block of exactly ReuseMaxSize is still kept, while one byte more goes past the bound.
INSTANTIATE_TEST_SUITE_P(Sizes, CMallocPoolReuse,
                         ::testing::Values(ReuseCase{100, 100, true}, ReuseCase{97, 104, true},
                                           ReuseCase{100, 105, false},
                                           ReuseCase{CMallocPool::ReuseMaxSize,
                                                     CMallocPool::ReuseMaxSize, true},
                                           ReuseCase{CMallocPool::ReuseMaxSize + 1,
                                                     CMallocPool::ReuseMaxSize + 1, false}));

// Blocks of ReuseSizes sizes are kept, a further size is not; of one size at most 32 blocks.
TEST(CMallocPool, KeepsBlocksOfABoundedNumberOfSizesAndCount)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    // Releases one block each of 8, 16, 24 bytes and so on. When the last size arrives, ReuseSizes
    // other sizes are already kept, so that block is not.
    for (uint32_t i = 1; i <= CMallocPool::ReuseSizes + 1; ++i)
        CQmfPool::Free(PoolP->Malloc(i * 8));
    uint64_t Before = CMallocPool::HeapBlocks();
    for (uint32_t i = 1; i <= CMallocPool::ReuseSizes; ++i)
        CQmfPool::Free(PoolP->Malloc(i * 8));
    EXPECT_EQ(CMallocPool::HeapBlocks(), Before);
    // The size left out above needs a fresh heap block, which raises the count by one.
    CQmfPool::Free(PoolP->Malloc((CMallocPool::ReuseSizes + 1) * 8));
    EXPECT_EQ(CMallocPool::HeapBlocks(), Before + 1);

    std::vector<void*> Blocks;
    // All 40 blocks must be out at once. Releasing each before the next request would pass one
    // block round and never reach the bound.
    for (int i = 0; i < 40; ++i)
        Blocks.push_back(PoolP->Malloc(8));
    for (void* BlockP : Blocks)
        CQmfPool::Free(BlockP);
    // Read only now, since the first 40 requests took heap blocks themselves. Of the 40 released,
    // 32 are kept, so the next 40 requests take 40 - 32 = 8 from the heap.
    Before = CMallocPool::HeapBlocks();
    Blocks.clear();
    for (int i = 0; i < 40; ++i)
        Blocks.push_back(PoolP->Malloc(8));
    EXPECT_EQ(CMallocPool::HeapBlocks(), Before + 8);
    for (void* BlockP : Blocks)
        CQmfPool::Free(BlockP);
}

// Threads allocating and releasing blocks of a few sizes at once, while others release what
// those made: every block goes to one holder at a time, and the counters add up.
TEST(CMallocPool, ReuseAcrossThreadsHandsEachBlockToOneHolder)
{
    constexpr int Threads = 4, Rounds = 20000;
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "threads");
    std::atomic<int> Failures{0};
    std::vector<std::thread> Workers;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value, because the loop changes t while the workers are
        // already running.
        Workers.emplace_back([&, t] {
            std::vector<uint32_t*> Held;
            for (int r = 0; r < Rounds; ++r) {
                // The sizes cycle through 8, 16 and 24, so the threads keep competing for the same
                // few kinds of released blocks.
                auto* BlockP = static_cast<uint32_t*>(PoolP->Malloc(uint32_t(8 * (1 + r % 3))));
                // Four fill bytes read as one word. Any other value means the block was not filled
                // again or that someone else is writing to it.
                if (BlockP[0] != 0x55555555) ++Failures;
                BlockP[0] = uint32_t(t);
                Held.push_back(BlockP);
                if (Held.size() > 8) {
                    // The oldest block has been held over eight further requests by now. Had
                    // another thread received it meanwhile, the refill or that thread's number
                    // would stand here.
                    if (Held.front()[0] != uint32_t(t)) ++Failures;
                    CQmfPool::Free(Held.front());
                    Held.erase(Held.begin());
                }
            }
            // Up to eight blocks are still held when the rounds end. They must go back, or Frees
            // would stay below Mallocs and Used above 0.
            for (uint32_t* BlockP : Held)
                CQmfPool::Free(BlockP);
        });
    }
    // The counters are final only once each worker has ended: 4 threads of 20000 rounds make 80000
    // Mallocs and as many Frees.
    for (std::thread& T : Workers)
        T.join();
    EXPECT_EQ(Failures.load(), 0);
    const CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Mallocs, uint64_t(Threads) * Rounds);
    EXPECT_EQ(Data.Frees, uint64_t(Threads) * Rounds);
    EXPECT_EQ(Data.Used, 0u);
}

} // namespace
