// PDUs as pool objects, and the trash PDU.
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfTrashPdu.h"

#include <gtest/gtest.h>

namespace {

TEST(CQmfPdu, ComesFromItsPoolAndGoesBackOnTheLastRelease)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "pdus");
    {
        TQmfRef<CTriPdu> PduP(new (PoolP) CQmfPdu_LongStringAndValue(0x000F, 1, 2, 3, "x"));
        TQmfRef<CTriPdu> SecondP = PduP;
        CQmfPool::DataSet Data{};
        ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
        EXPECT_EQ(Data.Mallocs, 1u);
        EXPECT_GE(Data.Used, sizeof(CQmfPdu_LongStringAndValue));
    }
    CQmfPool::DataSet Data{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    EXPECT_EQ(Data.Frees, 1u);
    EXPECT_EQ(Data.Used, 0u);
}

// A malloc pool fills new blocks with 0x55: the image is cleared at construction, so what a pool
// block held before never reaches the wire.
TEST(CQmfPdu, BodyStartsClearedInsideAPoolBlock)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "fill");
    TQmfRef<CTriPdu> PduP(new (PoolP) CQmfPdu_2String(0x000B, 0, 1, "a", "b"));
    const uint8_t* BodyP = PduP->EncDataP();
    for (uint32_t i = 2; i < 63; ++i)
        ASSERT_EQ(BodyP[i], 0) << i;
    EXPECT_EQ(BodyP[127], 0) << "reserved byte";
}

TEST(CQmfTrashPdu, TakesAnyBodyAndDropsIt)
{
    TQmfRef<CTriPdu> TrashP(new CQmfTrashPdu);
    EXPECT_EQ(TrashP->PduID(), 0u);
    EXPECT_EQ(TrashP->PduType(), CTriPdu::PduTrash);
    EXPECT_EQ(TrashP->EncSize(), CQmfTrashPdu::AreaSize);
    EXPECT_TRUE(TrashP->PduTrunc());
    for (uint32_t i = 0; i < CQmfTrashPdu::AreaSize; ++i)
        TrashP->EncDataP()[i] = uint8_t(i);
    EXPECT_TRUE(TrashP->Decode(nullptr, 0));
    EXPECT_TRUE(TrashP->Encode(nullptr, 0));
}

} // namespace
