// Pool objects' new/delete forms and the container allocator.
#include "Qmf/CBufferPool.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfPoolAlloc.h"

#include "support/PoolCounters.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// These tests allocate through the pools' new and delete forms and through the standard
// containers' allocator, then read the pool's counters to see where the memory came from and
// whether it came back. Delete names no pool, so the counters show whether a block found its way
// home. For blocks outside a pool, the tests look at the head in front of the object instead.
// Refusals print to stderr, so most of them run under a capture.
struct Item : CQmfPoolObj
{
    explicit Item(bool Fail = false)
    {
        if (Fail) throw std::runtime_error("constructor failed");
    }
    uint64_t m_Payload[2] = {1, 2};
};

TEST(CQmfPoolObj, PoolNewAndDeleteUseThePool)
{
    // A chunk of four Items leaves room for the array of three below, plus any element count the
    // compiler places in front of an array.
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(sizeof(Item) * 4, 4, false, "items");
    Item* ItemP = new (PoolP) Item;
    // This is the size asked for, not the four-Item size of the chunk.
    EXPECT_EQ(CQmfPool::Size(ItemP), sizeof(Item));
    EXPECT_EQ(PoolCounters(PoolP).Mallocs, 1u);
    delete ItemP;
    EXPECT_EQ(PoolCounters(PoolP).Frees, 1u);

    Item* ArrayP = new (PoolP) Item[3];
    EXPECT_EQ(PoolCounters(PoolP).Mallocs, 2u);
    delete[] ArrayP;
    EXPECT_EQ(PoolCounters(PoolP).Frees, 2u);

    // A throwing constructor gives the block back through the matching delete.
    EXPECT_THROW(new (PoolP) Item(true), std::runtime_error);
    // The counters add up over the test: one single object, one array and one failed construction
    // make 3.
    CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Mallocs, 3u);
    EXPECT_EQ(Data.Frees, 3u);
}

TEST(CQmfPoolObj, RefusingPoolThrowsWithMessage)
{
    // With a single chunk, the second new is refused for as long as ItemP lives.
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(sizeof(Item), 1, false, "tiny");
    Item* ItemP = new (PoolP) Item;
    testing::internal::CaptureStderr();
    EXPECT_THROW(new (PoolP) Item, std::bad_alloc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " NEW failed for CQmfPoolObject tiny\n");
    delete ItemP;
}

TEST(CQmfPoolObj, PlainNewUsesPoolLessAllocation)
{
    Item* ItemP = new Item;
    // The head ends right where the object begins, so its last word sits at index -1 and the whole
    // head one BufHead earlier. Both must be read before the delete.
    EXPECT_EQ(static_cast<uint32_t*>(static_cast<void*>(ItemP))[-1], QmfPool_Malloc);
    EXPECT_EQ((static_cast<CMallocPool::BufHead*>(static_cast<void*>(ItemP)) - 1)->PoolP, nullptr);
    delete ItemP;
    Item* NoThrowP = new (std::nothrow) Item;
    ASSERT_NE(NoThrowP, nullptr);
    delete NoThrowP;
    Item* ArrayP = new Item[2];
    delete[] ArrayP;
}

TEST(CQmfPoolObj, PoolNewTakesFromThePoolOrWithoutOneFromTheDefaultAllocation)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(sizeof(Item), 1, false, "one");
    Item* PooledP = QmfPoolNew<Item>(PoolP.Get());
    EXPECT_EQ(PoolCounters(PoolP).Mallocs, 1u);
    Item* PlainP = QmfPoolNew<Item>(nullptr);
    EXPECT_EQ((static_cast<CMallocPool::BufHead*>(static_cast<void*>(PlainP)) - 1)->PoolP, nullptr);
    testing::internal::CaptureStderr();
    // PooledP still holds the one chunk. A pool that was named but is exhausted throws; it does
    // not fall back to the default allocation.
    EXPECT_THROW(QmfPoolNew<Item>(PoolP.Get()), std::bad_alloc);
    testing::internal::GetCapturedStderr();
    // Arguments after the pool go to Item's constructor, which throws here.
    EXPECT_THROW(QmfPoolNew<Item>(nullptr, true), std::runtime_error);
    delete PooledP;
    delete PlainP;
    // PlainP has no pool, so its delete leaves this count alone.
    EXPECT_EQ(PoolCounters(PoolP).Frees, 1u);
}

TEST(CQmfPoolObj, PlainNewBeyondFourGigabytesFails)
{
    // The smallest count whose bytes exceed 4 GiB. If Item took 24 bytes, it would be 178956971
    // elements, or 4294967304 bytes.
    const size_t Huge = (size_t(1) << 32) / sizeof(Item) + 1;
    EXPECT_EQ(new (std::nothrow) Item[Huge], nullptr);
    testing::internal::CaptureStderr();
    EXPECT_THROW(new Item[Huge], std::bad_alloc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " NEW failed for Malloc \n");
}

TEST(TQmfPoolAlloc, ContainersAllocateFromOnePool)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "containers");
    TQmfPoolAlloc<int> Alloc(PoolP);
    {
        std::vector<int, TQmfPoolAlloc<int>> Vec(Alloc);
        for (int i = 0; i < 100; ++i)
            Vec.push_back(i);
        using PairAlloc = TQmfPoolAlloc<std::pair<const int, int>>;
        // Braces are needed: with parentheses this would declare a function taking a parameter
        // named Alloc.
        std::map<int, int, std::less<int>, PairAlloc> Map{PairAlloc(Alloc)};
        for (int i = 0; i < 10; ++i)
            Map[i] = i;
        std::list<int, TQmfPoolAlloc<int>> List(Alloc);
        List.push_back(1);
        EXPECT_EQ(Map.get_allocator().PoolP(), PoolP);
        EXPECT_TRUE(Map.get_allocator() == Alloc);
        // The vector's 100 ints alone reach the bound; the map and list nodes push the figure
        // above it.
        EXPECT_GT(PoolCounters(PoolP).Used, 100 * sizeof(int));
    }
    // Read after the inner scope, once the containers have returned their memory.
    CQmfPool::DataSet Data = PoolCounters(PoolP);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Data.Mallocs, Data.Frees);
}

TEST(TQmfPoolAlloc, NullPoolGetsItsOwnMallocPool)
{
    TQmfPoolAlloc<char> Alloc;
    TQmfRef<CQmfPool> PoolP = Alloc.PoolP();
    EXPECT_STREQ(PoolP->StatusP()->Name, "unnamed");
    EXPECT_STREQ(PoolP->StatusP()->Type, "Malloc");
    EXPECT_EQ(static_cast<CMallocPool*>(PoolP.Get())->MaxSpace(), 0xFFFFFFFFu);
    // Another default allocator has a pool of its own, and allocators of different pools compare
    // unequal.
    EXPECT_FALSE(Alloc == TQmfPoolAlloc<char>());
}

TEST(TQmfPoolAlloc, MaxSizeAndRefusal)
{
    struct Big
    {
        char m_Bytes[1024];
    };
    EXPECT_EQ(TQmfPoolAlloc<char>().max_size(), 0xFFFFFFFFu);
    EXPECT_EQ(TQmfPoolAlloc<uint32_t>().max_size(), 0x3FFFFFFFu);
    EXPECT_EQ(TQmfPoolAlloc<Big>().max_size(), 0xFFFFFFFFu / 1024);
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(64, false, "capped");
    TQmfPoolAlloc<uint64_t> Alloc(PoolP);
    // Eight elements of 8 bytes use up the 64 bytes, so one more is refused.
    uint64_t* DataP = Alloc.allocate(8);
    testing::internal::CaptureStderr();
    EXPECT_THROW(Alloc.allocate(1), std::bad_alloc);
    testing::internal::GetCapturedStderr();
    // One past the maximum is 0x20000000 elements of 8 bytes, or 2^32 bytes, which would read as 0
    // in 32 bits.
    EXPECT_THROW(Alloc.allocate(Alloc.max_size() + 1), std::bad_alloc);
    Alloc.deallocate(DataP, 8);
}

} // namespace
