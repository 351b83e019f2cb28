// Record sets as the client decodes them: header words, records of every size with their
// padding, fields converted or taken as sent, and sets that must not decode because a count,
// a length or the padding does not fit the data; and the server's encoder writing the same bytes.
#include "Interface/CBdiRecordSet.h"
#include "Interface/CBdiRecordSetSrc.h"
#include "bdi/support/BdiTestData.h"
#include "support/PduTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace BdiTest;

// Checks both directions of the record set format against bytes laid out by the test helpers.
// Decoded runs the client's decoder and folds the outcome into one line of text, so a SetCase is
// just bytes and the line they must give; a second test reads the single fields of one record. The
// encoder test goes the other way and compares its output with WireRecord and WireSet, which do
// not use the encoder, so a mistake made alike in encoder and decoder would still show. Offsets in
// the expected texts count from the first record, not from the header.
constexpr uint32_t Delivered = uint32_t(BdiActivity::ActForwardMessageDelivered);

// "overflow 2 left 7: 1@0(56) 2@56(64)": the header and each record's sequence number, offset
// and size; "fails" when it does not decode.
std::string Decoded(const Bytes& Data)
{
    TQmfRef<CBdiRecordSet> SetP(new CBdiRecordSet(QmTest::Segment(Data)));
    if (!SetP->Decode()) return "fails";
    std::string Text = std::string(SetP->Overflow() ? "overflow " : "") +
                       std::to_string(SetP->Count()) + " left " +
                       std::to_string(SetP->RemainingCount()) + ":";
    const uint8_t* BaseP = SetP->DataP()->DataP() + BdiSetHeadSize;
    for (uint32_t i = 0; i < SetP->Count(); ++i) {
        const BdiRecord* RecP = SetP->RecordP(i);
        Text += " " + std::to_string(uint32_t(RecP->SequenceNum)) + "@" +
                std::to_string(reinterpret_cast<const uint8_t*>(RecP) - BaseP) + "(" +
                std::to_string(RecP->SizeOf()) + ")";
    }
    // One index past the end must give null; the suffix makes the comparison fail when it does
    // not.
    return SetP->RecordP(SetP->Count()) ? Text + " and one more" : Text;
}

// Len must not exceed the size of Data, as nothing checks the end iterator.
Bytes First(const Bytes& Data, size_t Len)
{
    return Bytes(Data.begin(), Data.begin() + Len);
}

struct SetCase
{
    const char* Name;
    Bytes Data;
    std::string Outcome;
};

// A record takes 56 bytes plus its texts and 32 bytes for each MCR entry, rounded up to a multiple
// of 8. Dst3 has 56 + 3 = 59 and takes 64; Texts has 56 + 19 + 64 = 139 and takes 144.
std::vector<SetCase> SetCases()
{
    const Bytes Bare = WireRecord(1, Delivered);
    const Bytes Dst3 = WireRecord(2, Delivered, {"abc"});
    const Bytes Texts =
        WireRecord(3, Delivered, {"1001", "ops", "hello", "sub", "ev-1", {"yes", "no"}});
    // The whole set is 8 + 56 + 64 = 128 bytes; with 127 the rounded size of the last record no
    // longer fits.
    Bytes Cut = WireSet(2, 0, {Bare, Dst3});
    Cut.pop_back();
    // 129 records are the most that decode. They are numbered below so that a record found at the
    // wrong index shows; 130 are refused although their bytes are all there.
    std::vector<Bytes> Full(129, Bare);
    std::vector<Bytes> TooMany(130, Bare);
    for (uint32_t i = 0; i < 129; ++i)
        Full[i] = WireRecord(i, Delivered);
    // clang-format off
    return {
        {"empty", WireSet(0, 0), "0 left 0:"},
        {"overflow bit and count", WireSet(0x80000002, 7, {Bare, Dst3}), "overflow 2 left 7: 1@0(56) 2@56(64)"},
        {"bits 8 to 30 are not the count", WireSet(0x7FFFFF01, 0, {Bare}), "1 left 0: 1@0(56)"},
        {"texts and MCR entries", WireSet(1, 0, {Texts}), "1 left 0: 3@0(144)"},
        {"bytes after the last record", WireSet(1, 0, {Bare, Dst3}), "1 left 0: 1@0(56)"},
        {"as many records as the table holds", WireSet(129, 0, Full), "129 left 0: 0@0(56) 1@56(56)" + [&] { std::string T; for (uint32_t i = 2; i < 129; ++i) T += " " + std::to_string(i) + "@" + std::to_string(56 * i) + "(56)"; return T; }()},
        {"header cut", Bytes{0, 0, 0, 0, 0, 0, 0}, "fails"},
        {"no data", Bytes{}, "fails"},
        {"one record more than the table", WireSet(130, 0, TooMany), "fails"},
        {"fewer records than counted", WireSet(3, 0, {Bare, Dst3}), "fails"},
        {"record head cut", WireSet(1, 0, {First(Bare, 55)}), "fails"},
        {"last record's texts past the end", Cut, "fails"},
        {"last record without its padding", WireSet(1, 0, {WireRecord(2, Delivered, {"abc"}, 59)}), "fails"},
        {"a length far past the end", WireSet(1, 0, {First(WireRecord(5, Delivered, {std::string(300, 'x')}), 100)}), "fails"},
    };
    // clang-format on
}

TEST(CBdiRecordSet, DecodesWhatTheDataHoldsAndRefusesWhatItDoesNot)
{
    for (const SetCase& C : SetCases())
        EXPECT_EQ(Decoded(C.Data), C.Outcome) << C.Name;
}

TEST(CBdiRecordSet, FieldsAreConvertedOrTakenAsSent)
{
    TQmfRef<CBdiRecordSet> SetP(new CBdiRecordSet(QmTest::Segment(WireSet(
        1, 0, {WireRecord(0x01020304, Delivered, {"1001", "", "hi", "", "e", {"yes", "no"}})}))));
    ASSERT_TRUE(SetP->Decode());
    // A second pass that converted again would spoil the fields checked below.
    ASSERT_TRUE(SetP->Decode()) << "decoding again changes nothing";
    const BdiRecord& R = *SetP->RecordP(0);
    // The bytes A1 A2 A3 A4 read as 0xA4A3A2A1 on a little-endian host and form the upper half;
    // the converted number forms the lower.
    EXPECT_EQ(R.SequenceNum, 0xA4A3A2A101020304u) << "the second half stays as it was sent";
    EXPECT_EQ(R.Esn, 0x04030201u) << "the ESN stays as it was sent";
    EXPECT_EQ(R.Module, 7);
    EXPECT_EQ(R.Msn, 9);
    EXPECT_EQ(R.MsgBitCnt, 0x0102);
    EXPECT_EQ(R.Timestamp, 0x5F000000u);
    EXPECT_EQ(R.PAddr, 1001u);
    EXPECT_EQ(R.RegionID, 3u);
    EXPECT_EQ(R.ServicePlanID, 4u);
    EXPECT_EQ(R.Activity, Delivered);
    EXPECT_EQ(R.Flags, 0x8002);
    EXPECT_EQ(R.Code, 0x0105);
    EXPECT_EQ(R.DstLen, 4);
    EXPECT_EQ(R.MsgLen, 2);
    EXPECT_EQ(R.EventLen, 1) << "the event length as the sender wrote it";
    EXPECT_EQ(R.McrCnt, 2);
    EXPECT_EQ(std::string(R.DstP(), R.DstLen), "1001");
    EXPECT_EQ(std::string(R.MsgP(), R.MsgLen), "hi");
    EXPECT_EQ(std::string(R.EventP(), R.EventLen), "e");
    EXPECT_STREQ(R.McrP(1), "no");
}

TEST(CBdiRecordSetSrc, WritesTheBytesAServerSends)
{
    BdiRecordSrc Rec;
    Rec.Head.SequenceNum = 0xA4A3A2A100000011;
    Rec.Head.Esn = 0x04030201;
    Rec.Head.Module = 7;
    Rec.Head.Msn = 9;
    Rec.Head.MsgBitCnt = 0x0102;
    Rec.Head.Timestamp = 0x5F000000;
    Rec.Head.PAddr = 1001;
    Rec.Head.RegionID = 3;
    Rec.Head.ServicePlanID = 4;
    Rec.Head.Activity = Delivered;
    Rec.Head.Flags = 0x8002;
    Rec.Head.Code = 0x0105;
    Rec.Dst = "1001";
    Rec.Event = "ev";
    Rec.Mcr = {"yes"};
    // Copies the filled head and then empties the texts and entries, so this record must come out
    // as the 56 fixed bytes alone.
    BdiRecordSrc Bare = Rec;
    Bare.Head.SequenceNum = 0xA4A3A2A100000012;
    Bare.Dst = Bare.Event = "";
    Bare.Mcr.clear();
    CBdiRecordSetSrc Src;
    ASSERT_TRUE(Src.Add(Rec));
    ASSERT_TRUE(Src.Add(Bare));
    TQmfRef<CTriOda> DataP;
    // The flag becomes bit 31 and the two records the count, hence 0x80000002; 40 goes into the
    // second word. The test sets no lengths in the heads, so the encoder has to take them from the
    // texts.
    ASSERT_TRUE(Src.Encode(true, 40, nullptr, &DataP));
    EXPECT_TRUE(
        QmTest::SameBytes(QmTest::BytesOf(DataP),
                          WireSet(0x80000002, 40,
                                  {WireRecord(0x11, Delivered, {"1001", "", "", "", "ev", {"yes"}}),
                                   WireRecord(0x12, Delivered)})));

    BdiRecordSrc Long;
    // 0x10000 is one more than a 16-bit length can hold.
    Long.Msg.assign(0x10000, 'x');
    EXPECT_FALSE(Src.Add(Long)) << "a text longer than its length field";
    // A refused Add ends the test, so the loop cannot run forever.
    while (Src.Count() < BdiMaxRecords)
        ASSERT_TRUE(Src.Add(Bare));
    EXPECT_FALSE(Src.Add(Bare)) << "more records than a set holds";
}

} // namespace
