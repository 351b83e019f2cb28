// Log message lists: decoding records and texts, the bounds of each read as a table of good and
// malformed lists, texts found only once every record is converted, and the encoder giving the
// bytes the decoder reads.
#include "Interface/CSdiLogMsgListSrc.h"
#include "SdiTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SdiTest;

// One file 4 with one record whose text lies at TextOffset, followed by Tail.
Bytes OneMessage(uint16_t TextOffset, const Bytes& Tail)
{
    CWire W;
    W.U16(0).U16(1).U32(4).U32(1);
    Cell(W, 1, 2, 3, 4, TextOffset);
    return W.Raw(Tail);
}

struct ListCase
{
    const char* Name;
    Bytes Data;
    std::vector<std::string> Messages;
};

std::vector<ListCase> SdiLogMsgListCases()
{
    CWire EmptyFile;
    EmptyFile.U16(0).U16(2).U32(3).U32(0).U32(4).U32(1);
    Cell(EmptyFile, 1, 2, 3, 4, 48).Raw("x", 2);
    // clang-format off
    return {
        {"three messages of two files", ThreeMessages(), ThreeMessagesText},
        {"the first u16 is skipped", ThreeMessages(0xFFFF), ThreeMessagesText},
        {"no file", CWire().U16(0).U16(0), {}},
        {"a file without messages", EmptyFile, {"4: 1 2 1/2/3/4 tb3 l4 x"}},
        {"an empty text at the end", OneMessage(40, Bytes{0}), {"4: 1 2 1/2/3/4 tb3 l4 "}},
        {"a text inside the records", OneMessage(1, {}), {"4: 1 2 1/2/3/4 tb3 l4 "}},
        {"empty data", {}, {"fails"}},
        {"counts cut", Bytes{0, 0, 0}, {"fails"}},
        {"file head missing", CWire().U16(0).U16(1).U32(4), {"fails"}},
        {"record cut", [] { Bytes D = OneMessage(40, Bytes{0}); D.resize(39); return D; }(), {"fails"}},
        {"more messages than the data holds", CWire().U16(0).U16(1).U32(4).U32(0xFFFFFFFF).Zeros(28), {"fails"}},
        {"more files than the data holds", CWire().U16(0).U16(0xFFFF).U32(4).U32(0), {"fails"}},
        {"text at the end", OneMessage(41, Bytes{0}), {"fails"}},
        {"text beyond the data", OneMessage(0xFFFF, Bytes{0}), {"fails"}},
        {"text without its zero", OneMessage(40, Bytes{'a', 'b'}), {"fails"}},
    };
    // clang-format on
}

TEST(CSdiLogMsgList, DecodesWithinTheData)
{
    for (const ListCase& C : SdiLogMsgListCases())
        EXPECT_EQ(DecodedMessages(C.Data), C.Messages) << C.Name;
}

TEST(CSdiLogMsgList, ConvertsItsRecordsInPlaceOnce)
{
    TQmfRef<CTriOda> DataP = QmTest::Segment(ThreeMessages());
    TQmfRef<CSdiLogMsgList> ListP(new CSdiLogMsgList(DataP, 5));
    ASSERT_TRUE(ListP->Decode());
    ASSERT_TRUE(ListP->Decode()) << "a second decode converts nothing again";
    EXPECT_EQ(ListP->Count(), 3u);
    EXPECT_EQ(ListP->SequenceNumber(), 5u);
    const CSdiLogMsg* FirstP = ListP->NextP();
    ASSERT_NE(FirstP, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(FirstP->CellP()), DataP->DataP() + 12);
    EXPECT_EQ(FirstP->CellP()->TextOffset, 104) << "in host order";
    EXPECT_EQ(FirstP->MsgP(), reinterpret_cast<const char*>(DataP->DataP()) + 104);
    EXPECT_EQ(Describe(*ListP->NextP()), ThreeMessagesText[1]);
    ListP->Rewind();
    EXPECT_EQ(ListP->NextP(), FirstP);

    TQmfRef<CSdiLogMsgList> BadP(new CSdiLogMsgList(QmTest::Segment(OneMessage(41, Bytes{0}))));
    EXPECT_FALSE(BadP->Decode());
    EXPECT_FALSE(BadP->Decode()) << "a failed decode stays failed";
    EXPECT_EQ(BadP->NextP(), nullptr);
}

// Ten records of one file. The last record's text offset, 0x0101, points at a zero inside the
// ninth record; the first record's text points at the last byte of the last record's fourth
// subject, a zero only before that record is converted: afterwards it runs, without a zero, to
// the end of the data.
TEST(CSdiLogMsgList, TextsAreFoundOnlyOnceEveryRecordIsConverted)
{
    CWire W;
    W.U16(0).U16(1).U32(4).U32(10);
    for (int i = 0; i < 10; ++i) {
        const uint16_t TextOffset = i == 0 ? 287 : 257;
        const uint32_t LastSubject = i == 9 ? 0x41424300 : 0;
        W.U32(1).U32(2).U32(3).U32(4).U32(5).U32(LastSubject).U8(0x42).U8(0x43).U16(TextOffset);
    }
    ASSERT_EQ(W.Size(), 292u);
    EXPECT_EQ(DecodedMessages(W), std::vector<std::string>{"fails"});
}

TEST(CSdiLogMsgListSrc, EncodesTheBytesTheDecoderReads)
{
    auto Record = [](uint32_t Timestamp, uint32_t SeqN, uint8_t Timebase, uint8_t Level) {
        SdiLogCell Cell{Timestamp, SeqN, {1, 2, 3, 4}, Timebase, Level, 0xEEEE};
        return Cell;
    };
    CSdiLogMsgListSrc Src;
    Src.Add(5, Record(100, 7, 2, 3), "first");
    Src.Add(5, Record(101, 8, 0, 1), "second");
    Src.Add(9, Record(0xFFFFFFFF, 9, 255, 255), "third");
    TQmfRef<CTriOda> DataP;
    ASSERT_TRUE(Src.Encode(nullptr, &DataP));
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(DataP), ThreeMessages()));
}

TEST(CSdiLogMsgListSrc, RefusesWhatTheFormatCannotCarry)
{
    const SdiLogCell Cell{};
    const std::string Long(70000, 'x');
    CSdiLogMsgListSrc Far;
    Far.Add(1, Cell, Long);
    Far.Add(1, Cell, "beyond");
    TQmfRef<CTriOda> DataP;
    EXPECT_FALSE(Far.Encode(nullptr, &DataP)) << "the second text starts beyond 65535";
    CSdiLogMsgListSrc Files;
    for (uint32_t i = 0; i < 0x10000; ++i)
        Files.Add(i, Cell, "");
    EXPECT_FALSE(Files.Encode(nullptr, &DataP)) << "65536 file blocks";
    CSdiLogMsgListSrc LongFirst;
    LongFirst.Add(1, Cell, Long);
    ASSERT_TRUE(LongFirst.Encode(nullptr, &DataP)) << "a long text may start below 65536";
    EXPECT_EQ(DecodedMessages(QmTest::BytesOf(DataP)).size(), 1u);
}

} // namespace
