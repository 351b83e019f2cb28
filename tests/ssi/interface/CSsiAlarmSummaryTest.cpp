// Alarm summaries over received data: conversion bounded by the bytes received, codes with the
// top bit set, and summaries built to be sent.
#include "Interface/CSsiAlarmSummary.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfSegOda.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// Appends one alarm of 28 bytes: three words of key, the level with three bytes of padding, then
// three more words. Returning W lets a caller append more.
CWire& WireAlarm(CWire& W, uint32_t Code, uint32_t Module, uint32_t Location, uint8_t Level,
                 uint32_t Count, uint32_t Created, uint32_t Changed)
{
    return W.U32(Code).U32(Module).U32(Location).U8(Level).Zeros(3).U32(Count).U32(Created).U32(
        Changed);
}

// Received data: the bytes in a segment of exactly their length.
TQmfRef<CTriOda> Received(const Bytes& Data)
{
    // The segment has no spare room behind the data, so the length the summary sees is exactly the
    // number of bytes received.
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Data.size()), nullptr));
    if (!Data.empty()) std::memcpy(OdaP->DataP(), Data.data(), Data.size());
    return OdaP;
}

TEST(CSsiAlarmSummary, DecodesAlarmsWithTheTopBitSet)
{
    CWire W;
    W.U16(2).U16(0);
    WireAlarm(W, 0x80000001, 3, 0x80000002, 4, 0xFFFFFFFE, 0x90000000, 0x90000001);
    WireAlarm(W, 0x1A, 17, 5, 1, 1, 100, 200);
    TQmfRef<CSsiAlarmSummary> SumP(new CSsiAlarmSummary(Received(W)));
    // Received data counts as encoded until Decode succeeds; the flag tells which form the bytes
    // are in.
    EXPECT_TRUE(SumP->Encoded());
    ASSERT_TRUE(SumP->Decode());
    EXPECT_FALSE(SumP->Encoded());
    ASSERT_EQ(SumP->AlarmCount(), 2u);
    const SsiAlarm& First = SumP->Image()->Alarms[0];
    EXPECT_EQ(First.Key.Code, 0x80000001u);
    EXPECT_EQ(First.Key.Module, 3u);
    EXPECT_EQ(First.Key.Location, 0x80000002u);
    EXPECT_EQ(First.Level, 4);
    EXPECT_EQ(First.Count, 0xFFFFFFFEu);
    EXPECT_EQ(First.CreateTime, 0x90000000u);
    EXPECT_EQ(First.ChangeTime, 0x90000001u);
    EXPECT_EQ(SumP->AlarmP(1)->Key.Module, 17u);
    EXPECT_EQ(SumP->AlarmP(1)->ChangeTime, 200u);
    // Decode must not convert twice: on a little-endian machine a second byte swap would turn the
    // 200 checked below into 0xC8000000.
    EXPECT_TRUE(SumP->Decode()) << "a decoded summary stays as it is";
    EXPECT_EQ(SumP->AlarmP(1)->ChangeTime, 200u);
}

TEST(CSsiAlarmSummary, DecodeNeverReadsPastTheDataReceived)
{
    struct Case
    {
        const char* What;
        Bytes Data;
        bool Ok;
    };
    // One whole alarm is 28 bytes, so a summary of one needs 4 + 28 = 32. The case that copies 27
    // bytes stops at 31 and must fail, while trailing bytes beyond the count do no harm. A count
    // of 0xFFFF would need 1834984 bytes.
    CWire OneAlarm;
    WireAlarm(OneAlarm, 1, 2, 3, 4, 5, 6, 7);
    const Case Cases[] = {
        {"no data", {}, false},
        {"half a head", CWire().U16(0), false},
        {"empty summary", CWire().U16(0).U16(0), true},
        {"count 1 without alarm", CWire().U16(1).U16(0), false},
        {"count 1, alarm one byte short", CWire().U16(1).U16(0).Raw(OneAlarm.Data().data(), 27),
         false},
        {"count 1 exactly", CWire().U16(1).U16(0).Raw(OneAlarm), true},
        {"count 1, trailing bytes", CWire().U16(1).U16(0).Raw(OneAlarm).Zeros(9), true},
        {"count 2, one alarm", CWire().U16(2).U16(0).Raw(OneAlarm), false},
        {"largest count, one alarm", CWire().U16(0xFFFF).U16(0).Raw(OneAlarm), false},
    };
    for (const Case& C : Cases) {
        TQmfRef<CSsiAlarmSummary> SumP(new CSsiAlarmSummary(Received(C.Data)));
        EXPECT_EQ(SumP->Decode(), C.Ok) << C.What;
        EXPECT_EQ(SumP->Encoded(), !C.Ok) << C.What;
        // A refused summary must keep its bytes as received, so the size has to be checked before
        // the first field is converted. The two cases shorter than the four-byte head are not
        // compared.
        if (!C.Ok && C.Data.size() >= 4) {
            EXPECT_TRUE(SameBytes(Bytes(SumP->DataP(), SumP->DataP() + C.Data.size()), C.Data))
                << C.What << ": nothing converted";
        }
    }
}

TEST(CSsiAlarmSummary, MoreAlarmsThanTheDeclaredRecord)
{
    // The count goes past the number of alarms the record type declares, so the room must follow
    // from the data received and the last alarm be reached through AlarmP.
    const uint32_t Count = SsiAlarmSummary::MaxDeclared + 76;
    CWire W;
    W.U16(uint16_t(Count)).U16(0);
    for (uint32_t i = 0; i < Count; ++i)
        WireAlarm(W, 0x80000000 | i, 1, i, 2, i, 0, 0);
    TQmfRef<CSsiAlarmSummary> SumP(new CSsiAlarmSummary(Received(W)));
    ASSERT_TRUE(SumP->Decode());
    EXPECT_EQ(SumP->Capacity(), Count);
    EXPECT_EQ(SumP->AlarmP(Count - 1)->Key.Code, 0x80000000 | (Count - 1));
    EXPECT_EQ(SumP->AlarmP(Count - 1)->Count, Count - 1);
}

TEST(CSsiAlarmSummary, BuiltSummaryEncodesToTheWireLayout)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "summary test");
    {
        // The inner block drops every reference to the summaries before the pool's figures are
        // read; otherwise blocks still in use would spoil the comparison of Mallocs and Frees.
        TQmfRef<CSsiAlarmSummary> SumP(new (PoolP.Get()) CSsiAlarmSummary(3, PoolP));
        EXPECT_FALSE(SumP->Encoded());
        EXPECT_EQ(SumP->Used(), 4u + 3 * 28);
        EXPECT_EQ(SumP->Capacity(), 3u);
        EXPECT_TRUE(
            SameBytes(Bytes(SumP->DataP(), SumP->DataP() + SumP->Used()), Bytes(SumP->Used(), 0)))
            << "starts zeroed, count 0";
        *SumP->AlarmP(0) = SsiAlarm{{0x80000001, 4, 9}, 5, {}, 3, 0x11223344, 0x55667788};
        *SumP->AlarmP(1) = SsiAlarm{{2, 31, 0}, 0, {}, 1, 1, 2};
        // Two alarms are used out of room for three. The third stays zero, and Used still covers
        // all 4 + 3 * 28 = 88 bytes, which is why the expected data ends with 28 zeros.
        SumP->Image()->AlarmCount = 2;
        ASSERT_TRUE(SumP->Encode());
        EXPECT_TRUE(SumP->Encoded());
        CWire W;
        W.U16(2).U16(0);
        WireAlarm(W, 0x80000001, 4, 9, 5, 3, 0x11223344, 0x55667788);
        WireAlarm(W, 2, 31, 0, 0, 1, 1, 2).Zeros(28);
        EXPECT_TRUE(SameBytes(Bytes(SumP->DataP(), SumP->DataP() + SumP->Used()), W));
        EXPECT_TRUE(SumP->Encode()) << "an encoded summary stays as it is";
        // The count is two bytes with the high one first, so 2 stands in the second byte. A
        // repeated Encode that swapped again would move it on a little-endian machine.
        EXPECT_EQ(SumP->DataP()[1], 2);

        // Takes the encoded summary as received data, so that encoding and decoding are checked
        // against each other.
        TQmfRef<CSsiAlarmSummary> BackP(new CSsiAlarmSummary(TQmfRef<CTriOda>(SumP.Get())));
        ASSERT_TRUE(BackP->Decode());
        EXPECT_EQ(BackP->AlarmCount(), 2u);
        EXPECT_EQ(BackP->AlarmP(0)->ChangeTime, 0x55667788u);

        // There is room for one alarm but the count says two. Encode must refuse and leave the
        // summary marked as not encoded.
        TQmfRef<CSsiAlarmSummary> OverP(new CSsiAlarmSummary(1, nullptr));
        OverP->Image()->AlarmCount = 2;
        EXPECT_FALSE(OverP->Encode()) << "a count beyond the room is refused";
        EXPECT_FALSE(OverP->Encoded());
    }
    CQmfPool::DataSet Stats{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Stats, 100));
    EXPECT_EQ(Stats.Mallocs, Stats.Frees) << "every block came back";
}

} // namespace
