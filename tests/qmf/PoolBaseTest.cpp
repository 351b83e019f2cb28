// What all pool kinds share: release and size by magic, status naming, the status map and Get.
#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"
#include "Qmf/CMallocPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

struct PoolKindCase
{
    // Expected type text in the status block; it also names the test case.
    const char* Type;
    uint32_t Magic;
    // A factory and not a finished pool, so the counts checked by the test start from zero.
    std::function<TQmfRef<CQmfPool>()> Make;
};

class PoolKinds : public testing::TestWithParam<PoolKindCase>
{
};

TEST_P(PoolKinds, FreeAndSizeReachTheBlocksOwnPool)
{
    const PoolKindCase& K = GetParam();
    TQmfRef<CQmfPool> PoolP = K.Make();
    // A second pool that must stay untouched: Free gets no pool argument, and its Frees count of 0
    // shows that the block itself led to the right one.
    TQmfRef<CQmfPool> OtherP = QmfCreateMallocPool(0, false, "bystander");
    EXPECT_STREQ(PoolP->StatusP()->Type, K.Type);
    void* DataP = PoolP->Malloc(13);
    ASSERT_NE(DataP, nullptr);
    // The magic is the 32-bit word directly in front of the data. The static Free and Size get
    // only the data pointer and tell the pool kind by it, so each kind has to end its head with
    // this word.
    EXPECT_EQ(static_cast<uint32_t*>(DataP)[-1], K.Magic);
    EXPECT_EQ(CQmfPool::Size(DataP), 13u);
    // The extra reference belongs to the block and keeps the pool alive until the block is
    // released.
    EXPECT_EQ(PoolP->RefCount(), 2u);
    CQmfPool::Free(DataP);
    EXPECT_EQ(PoolP->RefCount(), 1u);
    CQmfPool::DataSet Data{}, Other{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    ASSERT_TRUE(OtherP->StatusP()->Get(&Other, 1));
    EXPECT_EQ(Data.Mallocs, 1u);
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, 0u);
    EXPECT_EQ(Other.Frees, 0u);
    // Releasing null must be accepted and do nothing.
    CQmfPool::Free(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, PoolKinds,
    testing::Values(
        PoolKindCase{"Buffer", QmfPool_Buffer, [] { return QmfCreateBufferPool(64, 4); }},
        PoolKindCase{"Malloc", QmfPool_Malloc, [] { return QmfCreateMallocPool(0); }},
        PoolKindCase{"Linear", QmfPool_LinSeg, [] { return QmfCreateLinSegPool(256, 256); }}),
    [](const testing::TestParamInfo<PoolKindCase>& Info) { return std::string(Info.param.Type); });

TEST(CQmfPoolStatus, NamesAreDefaultedAndCut)
{
    // Longer than a name may be: 63 characters are kept, which with the terminator makes 64 bytes.
    const std::string Long(70, 'n');
    struct
    {
        const char* NameP;
        std::string Expected;
    } Cases[] = {{nullptr, "unnamed"},
                 {"", "unnamed"},
                 {"ZerER", "ZerER"},
                 {Long.c_str(), Long.substr(0, 63)}};
    for (const auto& C : Cases) {
        TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, C.NameP);
        EXPECT_EQ(std::string(PoolP->StatusP()->Name), C.Expected);
        EXPECT_EQ(PoolP->StatusP()->DebugPrintfs, 0);
    }
}

TEST(CQmfPoolStatus, GetNeedsAnAttemptAndNoWriter)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(16, 1);
    CQmfPool::Status* S = PoolP->StatusP();
    CQmfPool::DataSet Data{};
    // With no attempts allowed nothing is read, so the answer is false even though nobody is
    // writing.
    EXPECT_FALSE(S->Get(&Data, 0));
    EXPECT_TRUE(S->Get(&Data, 1));
    EXPECT_EQ(Data.Free, 16u);
    uint32_t Sequence = S->Sequence;
    // The lock is held by this same thread, so none of the 100 attempts can succeed. Get has to
    // give up and report false, not wait for the writer.
    S->Lock();
    EXPECT_FALSE(S->Get(&Data, 100));
    S->Release();
    EXPECT_TRUE(S->Get(&Data, 1));
    // One Lock and Release pair moves the sequence on by exactly one, while the reads in between
    // leave it alone.
    EXPECT_EQ(S->Sequence, Sequence + 1);
    EXPECT_EQ(S->Writers, 0u);
}

class RecordingMap : public CQmfPool::CStatusMap
{
public:
    // Hands out a member of the map, so the block lives only as long as the map does. Null tells
    // the pool to use a block of its own.
    CQmfPool::Status* StatusP(const char* NameP, const char* TypeP) override
    {
        m_Asked = std::string(NameP) + "/" + TypeP;
        return m_Supply ? &m_Block : nullptr;
    }
    bool m_Supply = true;
    std::string m_Asked;
    CQmfPool::Status m_Block;
};

TEST(CQmfPoolStatus, MapMaySupplyTheBlock)
{
    TQmfRef<RecordingMap> MapP(new RecordingMap);
    // Filled with rubbish, so the values checked below can only be right if the pool sets up a
    // supplied block itself and does not count on zeroes.
    std::memset(&MapP->m_Block, 0xEE, sizeof MapP->m_Block);
    {
        TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(32, 2, false, "mapped", MapP, true);
        EXPECT_EQ(MapP->m_Asked, "mapped/Buffer");
        EXPECT_EQ(PoolP->StatusP(), &MapP->m_Block);
        EXPECT_STREQ(MapP->m_Block.Name, "mapped");
        EXPECT_EQ(MapP->m_Block.DebugPrintfs, 1);
        EXPECT_EQ(MapP->m_Block.Writers, 0u);
        void* DataP = PoolP->Malloc(8);
        // Read directly from the supplied block, which shows that the pool keeps its statistics
        // there and not in a copy.
        EXPECT_EQ(MapP->m_Block.Data.Used, 8u);
        CQmfPool::Free(DataP);
        // The pool holds a reference to the map, since its status block lies inside it; the
        // reference goes when the pool does.
        EXPECT_EQ(MapP->RefCount(), 2u);
    }
    EXPECT_EQ(MapP->RefCount(), 1u);
    // From here on the map refuses, and the pool must fall back to its own block and still carry
    // the given name.
    MapP->m_Supply = false;
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "own", MapP);
    EXPECT_NE(PoolP->StatusP(), &MapP->m_Block);
    EXPECT_STREQ(PoolP->StatusP()->Name, "own");
}

} // namespace
