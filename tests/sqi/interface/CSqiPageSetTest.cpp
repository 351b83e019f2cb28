// Page sets: the limits and lengths a decode checks (a table of good and malformed sets), the
// header words that are converted and the one that is not, each page's values read at its slot,
// page records cut to the values received, and the encoder giving the bytes the decoder reads.
#include "Interface/CSqiPageSetSrc.h"
#include "SqiTestData.h"
#include "support/PduTestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace SqiTest;

// One wire form and the verdict expected of it. The loop checks with EXPECT, so Name tells which
// of the forms failed.
struct SetCase
{
    const char* Name;
    Bytes Data;
    bool Decodes;
};

TEST(CSqiPageSet, DecodesOnlyWithinItsLimitsAndItsData)
{
    // Two pages of 3 values need 1027 words: a whole slot of 1024 for page 0, then the 3 values of
    // page 1. So 1027 words decode, while 1026 and the 6 of packed pages do not. The full set sits
    // on both limits at once, 24 pages and 1024 values, and the 27 bytes are one short of the
    // header's 28.
    const SetCase Cases[] = {
        {"one page", PageSet(SqiRecordValues, 1), true},
        {"no page", PageSet(0, 0), true},
        {"24 full pages", PageSet(1024, 24), true},
        {"pages of 3 values in their slots", PageSet(3, 2), true},
        {"the last page's slot need not be whole", PageSet(3, 2, SqiPageWords + 3), true},
        {"25 pages", PageSet(1, 25), false},
        {"1025 values per page", PageSet(1025, 1), false},
        {"the last page cut", PageSet(3, 2, SqiPageWords + 2), false},
        {"pages packed without their slots", PageSet(3, 2, 6), false},
        {"no values after the header", PageSet(656, 1, 0), false},
        {"header cut", Bytes(27, 0), false},
        {"empty", {}, false},
    };
    for (const SetCase& C : Cases) {
        TQmfRef<CSqiPageSet> SetP(new CSqiPageSet(QmTest::Segment(C.Data)));
        EXPECT_EQ(SetP->Decode(), C.Decodes) << C.Name;
        EXPECT_EQ(SetP->Decoded(), C.Decodes) << C.Name;
        // A refused set counts no pages even if its header announces 25, so a loop up to
        // PageCount() reads nothing.
        if (!C.Decodes) {
            EXPECT_EQ(SetP->PageCount(), 0u) << C.Name;
        }
    }
}

TEST(CSqiPageSet, ConvertsTheHeaderButItsLastWordAndEachPageAtItsSlot)
{
    // The segment stays at hand because the page addresses are compared with its buffer further
    // down.
    TQmfRef<CTriOda> DataP = QmTest::Segment(PageSet(3, 2));
    TQmfRef<CSqiPageSet> SetP(new CSqiPageSet(DataP));
    ASSERT_TRUE(SetP->Decode());
    // Decoding swaps words inside the segment, so converting twice on a little-endian host would
    // undo the first pass and turn 0x11 into 0x11000000.
    ASSERT_TRUE(SetP->Decode()) << "a second decode converts nothing again";
    const SqiPageSet& Head = *SetP->SetP();
    EXPECT_EQ(Head.Head1, 0x11u);
    EXPECT_EQ(Head.Head2, 0x22u);
    EXPECT_EQ(Head.Head4, 0x44u);
    EXPECT_EQ(Head.Head5, 0x55u);
    // Compared as bytes, which gives the same verdict whatever the host's byte order.
    const uint8_t Word7[] = {0x77, 0x66, 0x55, 0x44};
    EXPECT_EQ(std::memcmp(&Head.Head7, Word7, 4), 0) << "word 7 stays as sent";
    EXPECT_EQ(SetP->PageCount(), 2u);
    EXPECT_EQ(SetP->ValuesPerPage(), 3u);
    for (uint32_t p = 0; p < 2; ++p)
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(SetP->RegisterP(p)[i], ValueOf(p, i)) << p << "." << i;
    // Page 1 starts after the 28 header bytes and the 1024 words of page 0's slot, at byte 28 +
    // 4096 = 4124. The pointer leads into the segment itself, not into a copy.
    EXPECT_EQ(SetP->RegisterP(1), reinterpret_cast<const uint32_t*>(DataP->DataP() + 28) + 1024);
    EXPECT_EQ(SetP->RegisterP(0)[3], 0xEEEEEEEE) << "words beyond the values are not converted";

    TQmfRef<CSqiPageSet> BadP(new CSqiPageSet(QmTest::Segment(PageSet(1, 25))));
    EXPECT_FALSE(BadP->Decode());
    // The limits are checked before anything is swapped: 25 is 0x19, sent as 00 00 00 19, and a
    // little-endian host reads those untouched bytes as 0x19000000.
    EXPECT_EQ(BadP->SetP()->PageCount, 0x19000000u) << "nothing converted";
}

TEST(CSqiPageSet, PageRecordsHoldTheValuesReceivedAndZeroBeyondThem)
{
    TQmfRef<CSqiPageSet> ShortP(new CSqiPageSet(QmTest::Segment(PageSet(5, 1))));
    ASSERT_TRUE(ShortP->Decode());
    const QmfStatData_Subzone Short = ShortP->PageRecord(0);
    EXPECT_EQ(Short.MsgTally[0].MsgCnt, ValueOf(0, 0));
    // A message tally takes four words, so the second starts at value 4, the last of the five
    // received. The field after it would be value 5 and reads zero.
    EXPECT_EQ(Short.MsgTally[1].MsgCnt, ValueOf(0, 4));
    EXPECT_EQ(Short.MsgTally[1].FcPayloadBitCnt, 0u) << "beyond the page's values";
    EXPECT_EQ(Short.ProcTime.MsgCnt, 0u);

    TQmfRef<CSqiPageSet> FullP(new CSqiPageSet(QmTest::Segment(PageSet(1024, 2))));
    ASSERT_TRUE(FullP->Decode());
    const QmfStatData_Subzone Full = FullP->PageRecord(1);
    // Word 28 * 4 + 3 = 115 ends the message tallies, and the channel tallies follow at 116.
    EXPECT_EQ(Full.MsgTally[28].RcGrossSlotCount, ValueOf(1, 115));
    EXPECT_EQ(Full.FchTally[0].Frame16002, ValueOf(1, 116));
    // These tallies start at word 380 and take 34 words each, so the fifth word of the fourth is
    // 380 + 102 + 4 = 486.
    EXPECT_EQ(Full.RchTally[3].Aloha.Good, ValueOf(1, 380 + 3 * 34 + 4));
    EXPECT_EQ(Full.QueueTime.Time, ValueOf(1, 652));
    // The record ends with word 655; the page's other 368 values have no place in it.
    EXPECT_EQ(Full.ProcTime.MsgCnt, ValueOf(1, 655));
}

TEST(CSqiPageSetSrc, EncodesTheBytesTheDecoderReads)
{
    // The page count and the values per page stay zero here, yet the expected bytes hold 2 and
    // SqiRecordValues: the encoder fills them in.
    SqiPageSet Head{};
    Head.Head1 = 0x11;
    Head.Head2 = 0x22;
    Head.Head4 = 0x44;
    Head.Head5 = 0x55;
    const uint8_t Word7[] = {0x77, 0x66, 0x55, 0x44};
    std::memcpy(&Head.Head7, Word7, 4);
    CSqiPageSetSrc Src(Head);
    for (uint32_t p = 0; p < 2; ++p) {
        uint32_t Values[SqiRecordValues];
        for (uint32_t i = 0; i < SqiRecordValues; ++i)
            Values[i] = ValueOf(p, i);
        QmfStatData_Subzone Page;
        // This relies on the record being nothing but 32-bit words in wire order, value i landing
        // in word i.
        std::memcpy(&Page, Values, sizeof Page);
        ASSERT_TRUE(Src.Add(Page));
    }
    TQmfRef<CTriOda> DataP;
    ASSERT_TRUE(Src.Encode(nullptr, &DataP));
    // Unlike the shortest set that decodes, the encoded one fills the last slot too: 2 * 1024
    // words, with zeros after the record's values in each slot.
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(DataP), PageSet(SqiRecordValues, 2, 2 * 1024, 0)))
        << "every page in a whole slot";

    CSqiPageSetSrc Full(Head);
    for (uint32_t p = 0; p < SqiMaxPages; ++p)
        ASSERT_TRUE(Full.Add(QmfStatData_Subzone{}));
    EXPECT_FALSE(Full.Add(QmfStatData_Subzone{})) << "a 25th page";
}

} // namespace
