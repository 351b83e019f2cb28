// Alias-info data: its layout and length check, both conversions, and field access that never
// leaves the data, whatever its counts say.
#include "Interface/CmiAliasData.h"
#include "CmiTestData.h"
#include "Interface/CmiRecords.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// Copies the bytes in whatever order they currently have, so the result depends on whether the
// data was encoded or decoded last.
Bytes BytesOf(const CmiAliasData& Data)
{
    const TQmfRef<CTriOda> OdaP = Data.GetOda();
    return Bytes(OdaP->DataP(), OdaP->DataP() + OdaP->Used());
}

// Empty input gives an object without any segment, not one with a segment of length 0. The tests
// use this for the case where no data came at all.
TQmfRef<CmiAliasData> Over(const Bytes& Wire)
{
    return new CmiAliasData(nullptr, Wire.empty() ? TQmfRef<CTriOda>() : Segment(Wire));
}

// A head of 24 bytes, 40 per record and 16 per text. Without records the space of one record is
// still kept, so the length never falls below 64 and two texts alone need 64 + 32 = 96 bytes.
TEST(CmiAliasData, LayoutLengthOfTheCounts)
{
    EXPECT_EQ(CmiAliasData::LayoutSize(0, 0), 64u);
    EXPECT_EQ(CmiAliasData::LayoutSize(0, 2), 96u);
    EXPECT_EQ(CmiAliasData::LayoutSize(1, 0), 64u);
    EXPECT_EQ(CmiAliasData::LayoutSize(3, 1), 24u + 120u + 16u);
    // The largest counts need more than 32 bits. A length computed in 32 bits would wrap and could
    // pass for a short one.
    EXPECT_EQ(CmiAliasData::LayoutSize(0xFFFFFFFF, 0xFFFFFFFF),
              24u + 40ull * 0xFFFFFFFF + 16ull * 0xFFFFFFFF);
    EXPECT_EQ(AliasWire(3, 1).size(), CmiAliasData::LayoutSize(3, 1));
    EXPECT_EQ(AliasWire(0, 2).size(), CmiAliasData::LayoutSize(0, 2));
}

TEST(CmiAliasData, DecodesReceivedDataIntoItsFields)
{
    TQmfRef<CmiAliasData> DataP = Over(AliasWire(2, 3));
    // Received data counts as encoded, that is in wire order, until Decode has turned it.
    EXPECT_TRUE(DataP->Encoded());
    ASSERT_TRUE(DataP->Decode());
    EXPECT_FALSE(DataP->Encoded());
    EXPECT_EQ(DataP->GetAliasType(), 3);
    EXPECT_EQ(DataP->GetAddress(), 0x01020304u);
    EXPECT_EQ(DataP->GetFlags(), 0x80000001u);
    EXPECT_EQ(DataP->GetMsgDeviceCount(), 7u);
    EXPECT_EQ(DataP->GetAliasRecCount(), 2u);
    EXPECT_EQ(DataP->GetCustomMCRCount(), 3u);
    CmiAliasData::AliasData Rec{};
    ASSERT_TRUE(DataP->GetAliasRec(1, &Rec));
    EXPECT_EQ(Rec.Address, 101u);
    EXPECT_EQ(Rec.FirstNameView(), "first1");
    EXPECT_EQ(Rec.LastNameView(), "last1");
    EXPECT_EQ(Rec.Flags, 1u);
    EXPECT_EQ(DataP->GetCustomMCR(0), "mcr0");
    EXPECT_EQ(DataP->GetCustomMCR(2), "mcr2");
    // A second Decode must not swap the bytes again; the address would otherwise read 0x04030201.
    ASSERT_TRUE(DataP->Decode()) << "data in host order stays as it is";
    EXPECT_EQ(DataP->GetAddress(), 0x01020304u);
    ASSERT_TRUE(DataP->Encode());
    EXPECT_TRUE(SameBytes(BytesOf(*DataP), AliasWire(2, 3))) << "back to the bytes received";
}

// Decode compares the length the counts ask for with the length of the data, and requires them to
// be equal. On a mismatch it changes nothing, so the data is still exactly what was received.
TEST(CmiAliasData, DecodesOnlyDataOfTheLayoutLengthAndLeavesOtherDataAsItCame)
{
    auto Cut = [](Bytes B, size_t Len) {
        B.resize(Len);
        return B;
    };
    // Builds a head with freely chosen counts and fills up with 0xAA or cuts to the wanted length.
    // The text count is little-endian, unlike the words before it.
    auto Counts = [](uint32_t Records, uint32_t Texts, size_t Len) {
        Bytes B = CWire().U8(1).Zeros(3).U32(2).U32(3).U32(4).U32(Records).Raw(Le(Texts, 4));
        B.resize(Len, 0xAA);
        return B;
    };
    // The valid length for two records and one text is 120, so the near misses are 119 and 121.
    // The 80 bytes of the last count case would hold one record and one text exactly.
    const struct
    {
        const char* Name;
        Bytes Wire;
        bool Decodes;
    } Cases[] = {
        {"64 bytes, no records, no texts", AliasWire(0, 0), true},
        {"one record in 64 bytes", AliasWire(1, 0), true},
        {"records and texts", AliasWire(4, 2), true},
        {"a byte short", Cut(AliasWire(2, 1), AliasWire(2, 1).size() - 1), false},
        {"a byte over", Counts(2, 1, AliasWire(2, 1).size() + 1), false},
        {"no records in fewer than 64 bytes", Counts(0, 0, 24), false},
        {"a record count beyond the data", Counts(0x10000000, 0, 64), false},
        {"counts whose layout needs more than 32 bits", Counts(0xFFFFFFFF, 0xFFFFFFFF, 64), false},
        {"a text count beyond the data", Counts(1, 0xFFFFFFFF, 80), false},
        {"shorter than the head", Bytes{1, 2, 3}, false},
        {"no data", Bytes{}, false},
    };
    for (const auto& C : Cases) {
        TQmfRef<CmiAliasData> DataP = Over(C.Wire);
        EXPECT_EQ(DataP->Decode(), C.Decodes) << C.Name;
        // The order flag may change only together with the data: after a refusal it still says
        // wire order.
        EXPECT_EQ(DataP->Encoded(), !C.Decodes) << C.Name;
        // The row without data has no segment whose bytes could be compared.
        if (!C.Decodes && DataP->GetOda()) {
            EXPECT_TRUE(SameBytes(BytesOf(*DataP), C.Wire)) << C.Name;
        }
    }
}

TEST(CmiAliasData, NewDataHasItsLayoutAndEncodesToTheWire)
{
    // New data starts in host order, zeroed except for its counts, and with 24 + 80 + 48 = 152
    // bytes. The device count is preset to the number of records and can be set separately, as
    // done below with 7.
    TQmfRef<CmiAliasData> DataP(new CmiAliasData(nullptr, 2, 3));
    EXPECT_FALSE(DataP->Encoded());
    EXPECT_EQ(DataP->GetOda()->Used(), CmiAliasData::LayoutSize(2, 3));
    EXPECT_EQ(DataP->GetAliasRecCount(), 2u);
    EXPECT_EQ(DataP->GetCustomMCRCount(), 3u);
    EXPECT_EQ(DataP->GetMsgDeviceCount(), 2u);
    DataP->SetAliasType(3);
    DataP->SetAddress(0x01020304);
    DataP->SetFlags(0x80000001);
    DataP->SetMsgDeviceCount(7);
    for (uint32_t i = 0; i < 2; ++i) {
        CmiAliasData::AliasData Rec{100 + i, {}, {}, i};
        CmiSetFieldText(Rec.FirstName, sizeof Rec.FirstName, ("first" + std::to_string(i)).c_str());
        CmiSetFieldText(Rec.LastName, sizeof Rec.LastName, ("last" + std::to_string(i)).c_str());
        EXPECT_TRUE(DataP->SetAliasRec(i, Rec));
    }
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(DataP->SetCustomMCR(i, ("mcr" + std::to_string(i)).c_str()));
    ASSERT_TRUE(DataP->Encode());
    EXPECT_TRUE(SameBytes(BytesOf(*DataP), AliasWire(2, 3)));
    ASSERT_TRUE(DataP->Encode()) << "data in wire order stays as it is";
    EXPECT_TRUE(SameBytes(BytesOf(*DataP), AliasWire(2, 3)));

    // Even without records and texts the full 64 bytes are there, all zero.
    TQmfRef<CmiAliasData> EmptyP(new CmiAliasData(nullptr, 0, 0));
    EXPECT_TRUE(SameBytes(BytesOf(*EmptyP), Bytes(64, 0)));
    // The size is refused as a whole; a wrapped size would yield a small block with huge counts.
    EXPECT_THROW(CmiAliasData(nullptr, 0xFFFFFFFF, 0xFFFFFFFF), std::bad_alloc);
}

// An index must pass two checks: it has to lie below the count, and the field it names has to lie
// inside the data. The first part tests the count, the rest the data.
TEST(CmiAliasData, AccessStaysWithinTheCountsAndTheData)
{
    TQmfRef<CmiAliasData> DataP(new CmiAliasData(nullptr, 1, 1));
    CmiAliasData::AliasData Rec{9, {}, {}, 9};
    EXPECT_FALSE(DataP->SetAliasRec(1, Rec)) << "at the count";
    EXPECT_FALSE(DataP->GetAliasRec(1, &Rec));
    EXPECT_EQ(Rec.Address, 9u) << "nothing read";
    EXPECT_FALSE(DataP->SetCustomMCR(1, "x"));
    EXPECT_EQ(DataP->GetCustomMCR(1), "");
    // The text is cut to the 16 bytes of its field, with no terminator kept, so the reader must
    // also stop at 16.
    EXPECT_TRUE(DataP->SetCustomMCR(0, "0123456789abcdefXYZ"));
    EXPECT_EQ(DataP->GetCustomMCR(0), "0123456789abcdef") << "a bounded copy of 16";

    // Counts that the data does not hold (data not decoded, or altered): nothing beyond it.
    TQmfRef<CmiAliasData> LyingP =
        Over(CWire().U8(1).Zeros(15).Raw(Le(1000, 4)).Raw(Le(1000, 4)).Zeros(40));
    // The count is reported as it stands, but the 64 bytes hold just the head and one record.
    // Record 0 ends at byte 64 and is readable; record 1 would end at 104.
    EXPECT_EQ(LyingP->GetAliasRecCount(), 1000u);
    EXPECT_TRUE(LyingP->GetAliasRec(0, &Rec));
    EXPECT_FALSE(LyingP->GetAliasRec(1, &Rec));
    EXPECT_FALSE(LyingP->SetAliasRec(999, Rec));
    // Texts lie behind all the records the count claims. With 1000 of them the first text would
    // start at 24 + 40000, far outside the data.
    EXPECT_EQ(LyingP->GetCustomMCR(0), "");
    EXPECT_FALSE(LyingP->SetCustomMCR(0, "x"));

    // Three bytes cover the type at offset 0 but not the address at offset 4. Fields outside read
    // as 0, and setting one has no effect on the bytes that exist.
    TQmfRef<CmiAliasData> ShortP = Over(Bytes{7, 1, 2});
    EXPECT_EQ(ShortP->GetAliasType(), 7);
    EXPECT_EQ(ShortP->GetAddress(), 0u);
    ShortP->SetFlags(5);
    EXPECT_TRUE(SameBytes(BytesOf(*ShortP), Bytes{7, 1, 2}));
    // With no segment at all, every getter used here must give 0 and Decode must fail without
    // touching memory.
    TQmfRef<CmiAliasData> NoneP = Over({});
    EXPECT_EQ(NoneP->GetAliasType(), 0);
    EXPECT_EQ(NoneP->GetAliasRecCount(), 0u);
    EXPECT_FALSE(NoneP->Decode());
}

} // namespace
