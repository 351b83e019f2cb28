// Several threads allocating and freeing on one pool at once: no block is handed out twice,
// the statistics add up, and every block is back at the end.
#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Threads = 8;
constexpr int OpsPerThread = 20000;
constexpr size_t MaxHeld = 12;

struct Tally
{
    std::atomic<uint64_t> Mallocs{0};
    std::atomic<uint64_t> Refusals{0};
    std::atomic<bool> Overlap{false};
};

struct Block
{
    uint8_t* DataP;
    uint32_t Size;
    uint8_t Mark;
};

// Each thread fills its blocks with its own mark and checks the mark before giving them back,
// so a block handed to two holders at once shows up as a changed byte.
void Churn(CQmfPool* PoolP, uint32_t MaxSize, unsigned Seed, Tally* TallyP)
{
    std::mt19937 Rng(Seed);
    std::vector<Block> Held;
    auto Release = [&](size_t i) {
        const Block& B = Held[i];
        for (uint32_t j = 0; j < B.Size; ++j)
            if (B.DataP[j] != B.Mark) TallyP->Overlap = true;
        CQmfPool::Free(B.DataP);
        Held[i] = Held.back();
        Held.pop_back();
    };
    for (int Op = 0; Op < OpsPerThread; ++Op) {
        if (Held.size() < MaxHeld && (Held.empty() || Rng() % 2)) {
            uint32_t Size = 1 + Rng() % MaxSize;
            auto* DataP = static_cast<uint8_t*>(PoolP->Malloc(Size));
            if (!DataP) {
                ++TallyP->Refusals;
                continue;
            }
            ++TallyP->Mallocs;
            uint8_t Mark = uint8_t(Rng());
            std::memset(DataP, Mark, Size);
            Held.push_back({DataP, Size, Mark});
        } else {
            Release(Rng() % Held.size());
        }
    }
    while (!Held.empty())
        Release(Held.size() - 1);
}

void RunChurn(CQmfPool* PoolP, uint32_t MaxSize, Tally* TallyP)
{
    std::vector<std::thread> Workers;
    for (int t = 0; t < Threads; ++t)
        Workers.emplace_back(Churn, PoolP, MaxSize, 1234u + t, TallyP);
    for (auto& W : Workers)
        W.join();
}

TEST(PoolConcurrency, BufferPoolUnderContention)
{
    // Fewer buffers than the threads can hold, so the stack runs empty now and then.
    const uint32_t BufCount = 64;
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(48, BufCount, false, "contended");
    Tally T;
    RunChurn(PoolP, 48, &T);
    EXPECT_FALSE(T.Overlap);
    CQmfPool::DataSet Data{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    EXPECT_EQ(Data.Mallocs, T.Mallocs.load());
    EXPECT_EQ(Data.Frees, T.Mallocs.load());
    EXPECT_EQ(Data.MallocFails, T.Refusals.load());
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(Data.Free, 48u * BufCount);
    EXPECT_EQ(PoolP->RefCount(), 1u);
    std::vector<void*> All;
    for (uint32_t i = 0; i < BufCount; ++i)
        All.push_back(PoolP->Malloc(48));
    EXPECT_EQ(std::count(All.begin(), All.end(), nullptr), 0);
    EXPECT_EQ(PoolP->Malloc(1), nullptr);
    for (void* DataP : All)
        CQmfPool::Free(DataP);
}

TEST(PoolConcurrency, LinSegPoolUnderContention)
{
    const uint32_t Buffers = 16;
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 1024 * Buffers, false, "linear");
    auto* LinP = static_cast<CLinSegPool*>(PoolP.Get());
    Tally T;
    testing::internal::CaptureStderr(); // exhaustion messages
    RunChurn(PoolP, 300, &T);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(T.Overlap);
    CQmfPool::DataSet Data{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    EXPECT_EQ(Data.Mallocs, T.Mallocs.load());
    EXPECT_EQ(Data.Frees, T.Mallocs.load());
    EXPECT_EQ(Data.MallocFails, T.Refusals.load());
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Unavail, 0u);
    EXPECT_EQ(Data.Free, 1024u * Buffers);
    EXPECT_EQ(PoolP->RefCount(), 1u);
    // Every buffer is back on the free list holding only the list's count (the pool's
    // destruction asserts the same).
    EXPECT_EQ(LinP->FreeListLength(), Buffers);
}

} // namespace
