// The list of live pools: a pool appears with its status block, its counts move with Malloc and
// Free, it leaves on destruction, an update in progress gives its counters read one by one, and
// the JSON text carries the same figures.
#include "Qmf/QmfPoolStats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

std::optional<QmfPoolStats> Find(const std::string& Name)
{
    for (const QmfPoolStats& P : QmfPoolSnapshot())
        if (P.Name == Name) return P;
    return std::nullopt;
}

TEST(PoolRegistry, APoolIsListedWithItsCountsUntilItIsDestroyed)
{
    EXPECT_FALSE(Find("registry buffers"));
    {
        TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(100, 4, false, "registry buffers");
        std::optional<QmfPoolStats> S = Find("registry buffers");
        ASSERT_TRUE(S);
        EXPECT_EQ(S->Type, "Buffer");
        EXPECT_EQ(S->MaxChunk, 100u);
        EXPECT_EQ(S->TotalSpace, 400u);
        EXPECT_EQ(S->Overhead, PoolP->StatusP()->Overhead);
        EXPECT_EQ(S->Data.Free, 400u);
        EXPECT_EQ(S->Data.Mallocs, 0u);

        void* AP = PoolP->Malloc(30);
        void* BP = PoolP->Malloc(60);
        CQmfPool::Free(AP);
        S = Find("registry buffers");
        ASSERT_TRUE(S);
        EXPECT_TRUE(S->Consistent);
        EXPECT_EQ(S->Data.Mallocs, 2u);
        EXPECT_EQ(S->Data.Frees, 1u);
        EXPECT_EQ(S->Data.Used, 60u);
        EXPECT_EQ(S->Data.Free, 300u);
        EXPECT_EQ(S->Data.Unavail, 40u);
        CQmfPool::Free(BP);
    }
    EXPECT_FALSE(Find("registry buffers"));
}

// The pool lives on while a block holds it, and stays listed until the block comes back.
TEST(PoolRegistry, APoolHeldByItsBlocksStaysListed)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "registry heap");
    void* DataP = PoolP->Malloc(10);
    PoolP = static_cast<CQmfPool*>(nullptr);
    std::optional<QmfPoolStats> S = Find("registry heap");
    ASSERT_TRUE(S);
    EXPECT_EQ(S->Type, "Malloc");
    EXPECT_EQ(S->Data.Used, 10u);
    CQmfPool::Free(DataP);
    EXPECT_FALSE(Find("registry heap"));
}

// An update that never ends (a writer holding the block) leaves no consistent copy: the counters
// are read one by one instead, and the snapshot says so without waiting.
TEST(PoolRegistry, AnUpdateInProgressGivesTheCountersReadOneByOne)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "registry busy");
    void* DataP = PoolP->Malloc(24);
    PoolP->StatusP()->Lock();
    std::optional<QmfPoolStats> S = Find("registry busy");
    PoolP->StatusP()->Release();
    ASSERT_TRUE(S);
    EXPECT_FALSE(S->Consistent);
    EXPECT_EQ(S->Data.Used, 24u);
    EXPECT_EQ(S->Data.Mallocs, 1u);
    S = Find("registry busy");
    ASSERT_TRUE(S);
    EXPECT_TRUE(S->Consistent);
    CQmfPool::Free(DataP);
}

TEST(PoolRegistry, JsonCarriesEveryPoolsFigures)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(1024, 2048, false, "registry \"linear\"");
    void* DataP = PoolP->Malloc(100);
    const nlohmann::json Doc = nlohmann::json::parse(QmfPoolStatsJson(QmfPoolSnapshot()));
    ASSERT_TRUE(Doc.is_array());
    const nlohmann::json* FoundP = nullptr;
    for (const auto& P : Doc)
        if (P["Name"] == "registry \"linear\"") FoundP = &P;
    ASSERT_NE(FoundP, nullptr) << Doc.dump();
    EXPECT_EQ((*FoundP)["Type"], "Linear");
    EXPECT_EQ((*FoundP)["Used"], 100);
    EXPECT_EQ((*FoundP)["Mallocs"], 1);
    for (const char* MemberP : {"Free", "Unavail", "Collisions", "MallocFails", "Frees",
                                "TotalSpace", "MaxChunk", "Overhead", "Consistent"})
        EXPECT_TRUE(FoundP->contains(MemberP)) << MemberP;
    CQmfPool::Free(DataP);
}

} // namespace
