// Update lists: decoding every kind of value, the bounds of each read as a table of good and
// malformed lists, and the encoder giving the bytes the decoder reads.
#include "Interface/CSdiUpdateListSrc.h"
#include "SdiTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SdiTest;

// One page 3 of one field, with Value from offset 20.
Bytes OneField(uint16_t TypeLen, uint16_t Offset, const Bytes& Value)
{
    // The page count, page number and field count take 12 bytes and the field record 8, which is
    // why Value begins at 20. An Offset of 21 shifts the read by one byte, past the end when the
    // value fills the rest of the data.
    CWire W;
    W.U32(1).U32(3).U32(1);
    Field(W, 9, TypeLen, Offset);
    return W.Raw(Value);
}

std::string Repeat(const std::string& Text, int Times)
{
    std::string Out;
    for (int i = 0; i < Times; ++i)
        Out += Text;
    return Out;
}

// Updates is what DecodedUpdates gives for Data: the updates as text, an empty vector for a list
// that decodes but holds none, or the single line "fails" when Decode refuses.
struct UpdateListCase
{
    const char* Name;
    Bytes Data;
    std::vector<std::string> Updates;
};

// The top four bits of TypeLen give the kind and the low twelve a length: 0x70A0 is kind 7 with
// 160 bytes. Offsets count from the start of the data, so those bytes at 20 end exactly at 180,
// while offset 21 would need 181. A double at 20 needs 28 bytes where 24 exist. The last case
// overwrites byte 72 (12 + 7 x 8 + 4), the high byte of the eighth field's TypeLen, which makes it
// kind 9; seven good fields come before it, yet no update may come out.
std::vector<UpdateListCase> SdiUpdateListCases()
{
    const Bytes Bytes160(160, 0xAB);
    CWire TwoPages;
    // Page 1 has one field, page 2 none and page 3 one. After a field count of zero the next page
    // head follows at once; it is 8 bytes long like a field record, so a decoder that expected a
    // field there would misread it.
    TwoPages.U32(3).U32(1).U32(1);
    Field(TwoPages, 4, 0x4000, 0);
    TwoPages.U32(2).U32(0).U32(3).U32(1);
    Field(TwoPages, 5, 0x5000, 0);
    // clang-format off
    return {
        {"every kind", AllKinds(), AllKindsText},
        {"no page", CWire().U32(0), {}},
        {"pages in order, one without fields", TwoPages, {"1.4 Bool false", "3.5 Bool true"}},
        {"unsigned at the end", OneField(0x2000, 20, CWire().U32(5)), {"3.9 Unsigned 5"}},
        {"byte array ending at the end", OneField(0x70A0, 20, Bytes160), {"3.9 Bytes " + Repeat("ab", 160)}},
        {"length ignored but for byte arrays", OneField(0x3FFF, 20, CWire().U32(0xFFFFFFFF)), {"3.9 Signed -1"}},
        {"empty data", {}, {"fails"}},
        {"page count cut", Bytes{0, 0, 0}, {"fails"}},
        {"page head missing", CWire().U32(1).U32(3), {"fails"}},
        {"field cut", CWire().U32(1).U32(3).U32(1).U32(9).U16(0x4000), {"fails"}},
        {"more fields than the data holds", CWire().U32(1).U32(3).U32(2).U32(9).U16(0x4000).U16(0), {"fails"}},
        {"more pages than the data holds", CWire().U32(0xFFFFFFFF).U32(3).U32(0), {"fails"}},
        {"byte array one beyond the end", OneField(0x70A0, 21, Bytes160), {"fails"}},
        {"unsigned one beyond the end", OneField(0x2000, 21, CWire().U32(5)), {"fails"}},
        {"double beyond the end", OneField(0x1000, 20, CWire().U32(5)), {"fails"}},
        {"signed at an offset beyond the data", OneField(0x3000, 0xFFFF, CWire().U32(5)), {"fails"}},
        {"string without its zero", OneField(0x6000, 20, Bytes{'a', 'b'}), {"fails"}},
        {"string at the end", OneField(0x6000, 22, Bytes{'a', 0}), {"fails"}},
        {"kind 8", OneField(0x8000, 20, CWire().U32(5)), {"fails"}},
        {"kind 15", OneField(0xF000, 20, CWire().U32(5)), {"fails"}},
        {"a bad field after good ones keeps none", [] { Bytes D = AllKinds(); D[12 + 7 * 8 + 4] = 0x90; return D; }(), {"fails"}},
    };
    // clang-format on
}

TEST(CSdiUpdateList, DecodesWithinTheData)
{
    for (const UpdateListCase& C : SdiUpdateListCases())
        EXPECT_EQ(DecodedUpdates(C.Data), C.Updates) << C.Name;
}

TEST(CSdiUpdateList, CursorCountSequenceNumberAndValuesInTheData)
{
    TQmfRef<CTriOda> DataP = QmTest::Segment(AllKinds());
    // The sequence number is not in the data but given beside it, and must come back unchanged.
    TQmfRef<CSdiUpdateList> ListP(new CSdiUpdateList(DataP, 77));
    EXPECT_EQ(ListP->NextUpdateP(), nullptr) << "nothing before decoding";
    ASSERT_TRUE(ListP->Decode());
    EXPECT_TRUE(ListP->Decode()) << "once decoded, at once";
    EXPECT_EQ(ListP->FieldCount(), 8u);
    EXPECT_EQ(ListP->SequenceNumber(), 77u);
    // Passes over field 1, so the next call must give field 2. Rewind then starts the cursor over,
    // and the loop sees all eight again.
    ListP->NextUpdateP();
    EXPECT_EQ(Describe(*ListP->NextUpdateP()), "7.2 Unsigned 4294967295");
    ListP->Rewind();
    // These pointers are used after the loop has ended, so the updates must stay in the list and
    // not be overwritten by the next call.
    std::vector<const CSdiUpdate*> All;
    while (const CSdiUpdate* UpdateP = ListP->NextUpdateP())
        All.push_back(UpdateP);
    ASSERT_EQ(All.size(), 8u);
    const char* TextP = nullptr;
    ASSERT_TRUE(All[5]->GetVal(&TextP));
    // The text follows the double and the two 32 bit numbers: 76 + 8 + 4 + 4 = 92. The pointer
    // leads into the bytes of DataP, so it holds only while that segment lives.
    EXPECT_EQ(TextP, reinterpret_cast<const char*>(DataP->DataP()) + 92) << "not copied";
    // Five letters and the closing zero, which puts the byte array after it at 92 + 6 = 98.
    EXPECT_EQ(All[5]->ValueSize(), 6u);
    const uint8_t* BytesP = nullptr;
    uint32_t Length = 0;
    ASSERT_TRUE(All[6]->GetVal(&BytesP, &Length));
    EXPECT_EQ(BytesP, DataP->DataP() + 98);
    EXPECT_EQ(All[6]->Length(), 3u);
    EXPECT_EQ(All[0]->Length(), 0u) << "only byte arrays have a length";
}

TEST(CSdiUpdate, GetValOfTheKindOnly)
{
    const CSdiUpdate Signed = CSdiUpdate::OfSigned(1, 2, -5);
    // The number and text outputs start with recognizable values, so a refused GetVal that wrote
    // to them would show up below.
    double Double = 9;
    uint32_t Unsigned = 9;
    bool Bool = true;
    const char* TextP = "kept";
    EXPECT_FALSE(Signed.GetVal(&Double));
    EXPECT_FALSE(Signed.GetVal(&Unsigned));
    EXPECT_FALSE(Signed.GetVal(&Bool));
    EXPECT_FALSE(Signed.GetVal(&TextP));
    EXPECT_EQ(Double, 9);
    EXPECT_EQ(Unsigned, 9u);
    EXPECT_STREQ(TextP, "kept");
    EXPECT_EQ(Signed.TypeCode(), SdiType_Signed);
    EXPECT_EQ(Signed.Type(), SdiValueKind::Signed);
    // A bool has its value in the type code, 0x4000 or 0x5000 on the wire, and takes no value
    // bytes. Type gives one kind for both codes.
    EXPECT_EQ(CSdiUpdate::OfBool(1, 2, false).TypeCode(), SdiType_False);
    EXPECT_EQ(CSdiUpdate::OfBool(1, 2, true).TypeCode(), SdiType_True);
    EXPECT_EQ(Signed.ValueP(), nullptr);
    EXPECT_EQ(Signed.ValueSize(), 0u);

    // A copy of the value elsewhere, as the public update keeps it.
    const char Copy[] = "moved";
    // WithValueAt gives an update of the same kind whose value lies at the new place. The check
    // compares addresses, as equal text alone would not show where it is read from.
    const CSdiUpdate Moved = CSdiUpdate::OfString(1, 2, "first").WithValueAt(Copy);
    ASSERT_TRUE(Moved.GetVal(&TextP));
    EXPECT_EQ(TextP, Copy);
    EXPECT_EQ(Signed.WithValueAt(Copy).ValueP(), nullptr) << "a number has no value elsewhere";
}

TEST(CSdiUpdateListSrc, EncodesTheBytesTheDecoderReads)
{
    const uint8_t Three[] = {1, 2, 3};
    CSdiUpdateListSrc Src;
    Src.Add(CSdiUpdate::OfDouble(7, 1, 1.5));
    Src.Add(CSdiUpdate::OfUnsigned(7, 2, 0xFFFFFFFF));
    Src.Add(CSdiUpdate::OfSigned(7, 3, -2));
    Src.Add(CSdiUpdate::OfBool(7, 4, false));
    Src.Add(CSdiUpdate::OfBool(7, 5, true));
    Src.Add(CSdiUpdate::OfString(7, 6, "hello"));
    Src.Add(CSdiUpdate::OfBytes(7, 7, Three, 3));
    // An empty string goes out as TypeLen 0 and offset 0 with no value bytes, not even its zero,
    // so the data ends with the three bytes of field 7.
    Src.Add(CSdiUpdate::OfString(7, 8, ""));
    EXPECT_EQ(Src.FieldCount(), 8u);
    TQmfRef<CTriOda> DataP;
    ASSERT_TRUE(Src.Encode(nullptr, &DataP));
    // AllKinds also feeds the decoder cases, so equal bytes tie both sides to one layout. The
    // order of the Add calls matters, because the values are laid down in field order.
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(DataP), AllKinds()));
}

TEST(CSdiUpdateListSrc, PageBlocksFollowTheOrderOfTheUpdates)
{
    CSdiUpdateListSrc Src;
    Src.Add(CSdiUpdate::OfBool(1, 4, false));
    Src.Add(CSdiUpdate::OfBool(1, 6, true));
    Src.Add(CSdiUpdate::OfBool(3, 5, true));
    // Page 1 comes back after page 3. A block takes only neighbouring updates of the same page, so
    // this opens a third block instead of joining the first.
    Src.Add(CSdiUpdate::OfBool(1, 7, true));
    TQmfRef<CTriOda> DataP;
    ASSERT_TRUE(Src.Encode(nullptr, &DataP));
    CWire W;
    W.U32(3).U32(1).U32(2);
    Field(W, 4, 0x4000, 0);
    Field(W, 6, 0x5000, 0);
    W.U32(3).U32(1);
    Field(W, 5, 0x5000, 0);
    W.U32(1).U32(1);
    Field(W, 7, 0x5000, 0);
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(DataP), W));
    TQmfRef<CTriOda> EmptyP;
    // A list without updates still encodes, to a page count of zero and nothing more.
    ASSERT_TRUE(CSdiUpdateListSrc().Encode(nullptr, &EmptyP));
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(EmptyP), CWire().U32(0)));
}

TEST(CSdiUpdateListSrc, RefusesWhatTheFormatCannotCarry)
{
    // The length has twelve bits, so 4095 (0xFFF) is the longest byte array and 4096 is refused.
    const Bytes Large(4096, 1);
    CSdiUpdateListSrc TooLong;
    TooLong.Add(CSdiUpdate::OfBytes(1, 1, Large.data(), 4096));
    TQmfRef<CTriOda> DataP;
    EXPECT_FALSE(TooLong.Encode(nullptr, &DataP));
    CSdiUpdateListSrc Longest;
    Longest.Add(CSdiUpdate::OfBytes(1, 1, Large.data(), 4095));
    ASSERT_TRUE(Longest.Encode(nullptr, &DataP));
    EXPECT_EQ(DecodedUpdates(QmTest::BytesOf(DataP)).size(), 1u);

    // The seventeenth value would start at offset 65668 (148 + 16 x 4095), beyond a u16.
    CSdiUpdateListSrc Far;
    // The 148 is 4 for the page count, 8 for the page head and 17 x 8 for the fields. With sixteen
    // values the last would start at 140 + 15 x 4095 = 61565 and still fit, so seventeen is the
    // smallest count that fails.
    for (uint32_t i = 0; i < 17; ++i)
        Far.Add(CSdiUpdate::OfBytes(1, i, Large.data(), 4095));
    EXPECT_FALSE(Far.Encode(nullptr, &DataP));
    // DataP still held the segment of Longest, so null shows that a failed Encode clears its
    // output and leaves no old data there.
    EXPECT_EQ(DataP, nullptr);
}

} // namespace
