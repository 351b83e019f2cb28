// Pages and page collections: every tally of a page read from its place in the record, fields
// widened without sign, and a collection without a page set.
#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/SqiClient.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tavrin::QuillmorDotNet;

namespace {

// A page whose value i is i + 1.
QmfStatData_Subzone Numbered()
{
    // The word at byte b of the record holds b / 4 + 1, so an expected value gives away its place:
    // byte 464 holds 464 / 4 + 1 = 117.
    uint32_t Values[SqiRecordValues];
    for (uint32_t i = 0; i < SqiRecordValues; ++i)
        Values[i] = i + 1;
    QmfStatData_Subzone Page;
    // The copy reads sizeof Page bytes from Values, so SqiRecordValues must cover the whole record
    // in 32-bit words.
    std::memcpy(&Page, Values, sizeof Page);
    return Page;
}

TEST(SqiPage, EveryTallyReadsItsWordsOfTheRecord)
{
    const SqiPage Page(Numbered());
    // A message tally takes four words, so tally n begins with the value 4n + 1.
    const SqiMsgTally Tone = Page.SqiMsgTally(SqiMsgTallyType::FcMsgTone);
    EXPECT_EQ(Tone.MsgCnt(), 1);
    EXPECT_EQ(Tone.FcPayloadBitCnt(), 2);
    EXPECT_EQ(Tone.FcGrossCwCnt(), 3);
    EXPECT_EQ(Tone.RcGrossSlotCount(), 4);
    EXPECT_EQ(Page.SqiMsgTally(SqiMsgTallyType::RcAck).MsgCnt(), 28 * 4 + 1) << "the 29th tally";
    // Without a range check, kind 29 would read 4 x 29 + 1 = 117, the first word of the tallies
    // that follow, instead of 0.
    EXPECT_EQ(Page.SqiMsgTally(SqiMsgTallyType(29)).MsgCnt(), 0) << "outside the kinds";
    EXPECT_EQ(Page.SqiMsgTally(SqiMsgTallyType(0xFFFFFFFF)).RcGrossSlotCount(), 0);

    const std::vector<SqiFchTally> Fch = Page.SqiFchTally();
    ASSERT_EQ(Fch.size(), 8u);
    EXPECT_EQ(Fch[0].Frame16002(), 117) << "at byte 464";
    // 117 + 231 + 32 = 380 is the last word of the eighth of these 33-word tallies, so the next
    // group starts at 381.
    EXPECT_EQ(Fch[7].Sim_3(), 117 + 7 * 33 + 32);

    const std::vector<SqiRchTally> Rch = Page.SqiRchTally();
    ASSERT_EQ(Rch.size(), 8u);
    // This is 483. The offsets added below are word positions within the channel's 34 words, and
    // the last one, 33, gives 516, just before channel 4 begins at 517.
    const int64_t Channel3 = 381 + 3 * 34; // its first word, at byte 1520 + 3 x 136
    EXPECT_EQ(Rch[3].Scheduled().Good(), Channel3);
    EXPECT_EQ(Rch[3].Aloha().Good(), Channel3 + 4);
    EXPECT_EQ(Rch[3].Aloha().Fail(), Channel3 + 5);
    EXPECT_EQ(Rch[3].Aloha().Skip(), Channel3 + 6);
    EXPECT_EQ(Rch[3].Aloha().Macro(), Channel3 + 7);
    EXPECT_EQ(Rch[3].Li().Macro(), Channel3 + 15);
    EXPECT_EQ(Rch[3].SubNotifyCmd(), Channel3 + 16);
    EXPECT_EQ(Rch[3].SauRsp(), Channel3 + 33);

    // The eight channels take 8 x 34 = 272 words from 381, so the two times follow directly at
    // 653.
    EXPECT_EQ(Page.QueueTime().Time(), 653);
    EXPECT_EQ(Page.QueueTime().MsgCnt(), 654);
    EXPECT_EQ(Page.ProcTime().Time(), 655);
    EXPECT_EQ(Page.ProcTime().MsgCnt(), 656);
}

TEST(SqiPage, FieldsAreWidenedWithoutSign)
{
    QmfStatData_Subzone Record{};
    // Both values have the top bit set. Widening through a signed 32-bit type would give -1 here
    // and -2147483648 for the time below.
    Record.MsgTally[5].MsgCnt = 0xFFFFFFFF;
    Record.ProcTime.Time = 0x80000000;
    const SqiPage Page(Record);
    EXPECT_EQ(Page.SqiMsgTally(SqiMsgTallyType::FcMsgAlpha).MsgCnt(), 4294967295);
    EXPECT_EQ(Page.ProcTime().Time(), 2147483648);
}

TEST(SqiPageCltn, PagesOfItsSetWithinTheirNumbers)
{
    SqiPageCltn Empty;
    EXPECT_EQ(Empty.PageCount(), 0);
    // The upper bound is not enforced without a page set: any non-negative number gives null,
    // while a negative one still raises. With a set, a number equal to PageCount raises.
    EXPECT_EQ(Empty.Page(0), nullptr) << "no page set";
    EXPECT_EQ(Empty.Page(7), nullptr);
    QmTest::ExpectArgumentError([&] { Empty.Page(-1); }, true, "pageNum",
                                "pageNum must be non-negative.");
    // Disposing a collection that has no set must work, and it must still count as disposed
    // afterwards.
    Empty.Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Empty.PageCount(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SqiPageCltn");
}

} // namespace
