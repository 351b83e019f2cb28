// Out-of-line data kinds and the string list written and read through them.
#include "Qmf/CBufferPool.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/CQmfTrashOda.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(CQmfSegOda, PaddingToEightIsZeroedInsideThePoolBlock)
{
    // A malloc pool fills new blocks with 0x55, so zeroes show the padding was cleared.
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "oda");
    // The object and its data are two separate blocks of the same pool, which is why two Mallocs
    // and two Frees are expected at the end.
    TQmfRef<CQmfSegOda> OdaP(new (PoolP) CQmfSegOda(13, PoolP));
    EXPECT_EQ(OdaP->Used(), 13u);
    // 13 is rounded up to 16, leaving bytes 13 to 15 as padding.
    EXPECT_EQ(OdaP->Size(), 16u);
    // The last used byte still shows the pool's fill, so clearing starts at byte 13 and leaves the
    // usable part alone.
    EXPECT_EQ(OdaP->DataP()[12], 0x55);
    for (int i = 13; i < 16; ++i)
        EXPECT_EQ(OdaP->DataP()[i], 0) << i;
    CQmfPool::DataSet Data{};
    // Drops the only reference, which must release both the data block and the object before the
    // statistics are read.
    OdaP = static_cast<CQmfSegOda*>(nullptr);
    ASSERT_TRUE(PoolP->StatusP()->Get(&Data, 1));
    EXPECT_EQ(Data.Mallocs, 2u);
    EXPECT_EQ(Data.Frees, 2u);
}

TEST(CQmfSegOda, AdjustableUsedWithinCapacity)
{
    TQmfRef<CQmfAdjSegOda> OdaP(new CQmfAdjSegOda(21, nullptr));
    EXPECT_EQ(OdaP->Used(), 21u);
    EXPECT_EQ(OdaP->Size(), 24u);
    for (int i = 21; i < 24; ++i)
        EXPECT_EQ(OdaP->DataP()[i], 0) << i;
    // Used only moves the mark within the area; the capacity stays at 24, the rounded 21.
    OdaP->Used(5);
    EXPECT_EQ(OdaP->Used(), 5u);
    EXPECT_EQ(OdaP->Size(), 24u);
}

TEST(CQmfSegOda, RefusingPoolThrows)
{
    // One buffer of 16 bytes: a request for 17 is refused for its size, and a second request of
    // any size because the pool is empty.
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(16, 1, false, "one");
    testing::internal::CaptureStderr();
    EXPECT_THROW(CQmfSegOda(17, PoolP), std::bad_alloc);
    EXPECT_THROW(CQmfAdjSegOda(17, PoolP), std::bad_alloc);
    testing::internal::GetCapturedStderr();
    // Takes the only buffer and stays alive to the end of the test, so even one byte is refused
    // after it.
    CQmfSegOda Fits(16, PoolP);
    EXPECT_THROW(CQmfSegOda(1, PoolP), std::bad_alloc);
}

TEST(CQmfProcBufOda, FollowsTheBufferHeader)
{
    TQmfRef<CQmfProcBufOda> MadeP(new CQmfProcBufOda(20));
    EXPECT_EQ(MadeP->Used(), 20u);
    // Unlike the segment kinds above, the size is not rounded: 20 stays 20.
    EXPECT_EQ(MadeP->Size(), 20u);
    EXPECT_EQ(MadeP->DataP(), MadeP->ProcBufP()->DataP());

    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(64);
    // Set on the buffer and read back through the wrapper, which shows that the length lives in
    // the buffer's header and is not a copy.
    BufP->Used(3);
    TQmfRef<CQmfProcBufOda> WrapP(new CQmfProcBufOda(BufP));
    EXPECT_EQ(WrapP->Used(), 3u);
    EXPECT_EQ(WrapP->Size(), 64u);
    EXPECT_EQ(WrapP->ProcBufP(), BufP);
    // One reference belongs to BufP and one to the wrapper, so the buffer survives until both let
    // go.
    EXPECT_EQ(BufP->RefCount(), 2u);
}

TEST(CQmfTrashOda, FixedSixteenByteArea)
{
    TQmfRef<CTriOda> OdaP(new CQmfTrashOda);
    EXPECT_EQ(OdaP->Used(), 16u);
    EXPECT_EQ(OdaP->Size(), 16u);
    std::memset(OdaP->DataP(), 0xFF, OdaP->Size());
}

std::vector<std::string> ReadAll(CQmfStringList& List)
{
    // Copies the strings from the cursor up to the end. The cursor stays there, so a second call
    // without Rewind finds nothing.
    std::vector<std::string> Out;
    while (const char* P = List.NextP())
        Out.push_back(P);
    return Out;
}

TEST(CQmfStringList, SourceOfTenAcceptsTwoFourLetterStrings)
{
    TQmfRef<CQmfStringListOdaSrc> SrcP(new CQmfStringListOdaSrc(10, nullptr));
    // An empty list already uses one byte, the closing empty string. It comes on top of the 10
    // asked for, and 11 is rounded up to 16.
    EXPECT_EQ(SrcP->Used(), 1u);
    EXPECT_EQ(SrcP->Size(), 16u);
    EXPECT_TRUE(SrcP->AddString("abcd"));
    EXPECT_TRUE(SrcP->AddString("efgh"));
    // Two strings take 5 bytes each and the closing byte makes 11. A further "x" would need 13,
    // which still fits the 16 allocated, so the bound is the requested size and not the rounded
    // one.
    EXPECT_FALSE(SrcP->AddString("x"));
    EXPECT_EQ(SrcP->Used(), 11u);
    // The literal has ten written characters, and its own terminator serves as the eleventh byte,
    // the closing empty string.
    EXPECT_EQ(std::memcmp(SrcP->DataP(), "abcd\0efgh\0", 11), 0);

    CQmfStringList List{TQmfRef<CTriOda>(SrcP.Get())};
    ASSERT_TRUE(List.Decode());
    EXPECT_EQ(ReadAll(List), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(List.NextP(), nullptr);
    List.Rewind();
    EXPECT_STREQ(List.NextP(), "abcd");
    EXPECT_TRUE(List.Decode());
    EXPECT_STREQ(List.NextP(), "efgh"); // decoding again keeps the cursor
}

TEST(CQmfStringList, SourceRefusesEmptyAndNullAndStartsAsEmptyList)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(64, 4, false, "src");
    TQmfRef<CQmfStringListOdaSrc> SrcP(new (PoolP) CQmfStringListOdaSrc(20, PoolP));
    // An empty string inside the list would read as its end, so it is refused and Used stays at 1.
    EXPECT_FALSE(SrcP->AddString(""));
    EXPECT_FALSE(SrcP->AddString(nullptr));
    EXPECT_EQ(SrcP->Used(), 1u);
    EXPECT_EQ(SrcP->DataP()[0], 0);
    CQmfStringList List{TQmfRef<CTriOda>(SrcP.Get())};
    EXPECT_TRUE(List.Decode());
    EXPECT_EQ(List.Count(), 0u);
    EXPECT_EQ(List.NextP(), nullptr);
}

struct DecodeCase
{
    const char* Name;
    std::string Bytes; // the data, possibly longer than Used
    // Length handed to the reader; bytes beyond it exist in memory but must have no influence.
    uint32_t Used;
    bool Decodes;
    // Strings expected from NextP even where decoding fails, namely those whose terminator lies
    // within Used.
    std::vector<std::string> Strings;
};

class StringListDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(StringListDecode, ReadsOnlyWithinUsed)
{
    const DecodeCase& C = GetParam();
    // The area is made for all the bytes and only then is Used lowered, so a reader that runs past
    // Used would find plausible data and give a wrong result.
    TQmfRef<CQmfAdjSegOda> OdaP(new CQmfAdjSegOda(uint32_t(C.Bytes.size()), nullptr));
    std::memcpy(OdaP->DataP(), C.Bytes.data(), C.Bytes.size());
    OdaP->Used(C.Used);
    CQmfStringList List{TQmfRef<CTriOda>(OdaP.Get())};
    EXPECT_EQ(List.Decode(), C.Decodes);
    EXPECT_EQ(List.Decoded(), C.Decodes);
    EXPECT_EQ(ReadAll(List), C.Strings);
}

using namespace std::string_literals;
// The s suffix keeps the embedded zeroes that a plain literal would lose on conversion. With
// "ab\0cd\0\0" and Used 5, "ab" is complete but the zero after "cd" lies outside, so decoding
// fails and only "ab" is read. Without the closing empty string decoding fails too, though each
// terminated string is still returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringListDecode,
    testing::Values(DecodeCase{"Empty", "\0"s, 1, true, {}},
                    DecodeCase{"One", "ab\0\0"s, 4, true, {"ab"}},
                    DecodeCase{"BytesAfterEndIgnored", "ab\0\0zz"s, 6, true, {"ab"}},
                    DecodeCase{"NoClosingEmptyString", "ab\0cd\0"s, 6, false, {"ab", "cd"}},
                    DecodeCase{"Unterminated", "ab"s, 2, false, {}},
                    DecodeCase{"NothingUsed", "\0"s, 0, false, {}},
                    DecodeCase{"TerminatorBeyondUsed", "ab\0cd\0\0"s, 5, false, {"ab"}},
                    DecodeCase{"ClosingBeyondUsed", "ab\0\0"s, 3, false, {"ab"}}),
    [](const testing::TestParamInfo<DecodeCase>& Info) { return std::string(Info.param.Name); });

TEST(CQmfStringList, NoDataDoesNotDecode)
{
    // A list over a null reference must answer false and null instead of reaching for data.
    CQmfStringList List{TQmfRef<CTriOda>()};
    EXPECT_FALSE(List.Decode());
    EXPECT_EQ(List.NextP(), nullptr);
}

TEST(OdaDeathTest, ConsistencyFailures)
{
    // The statement runs in a child process, so redirecting its output does not touch the test
    // itself. The redirection is needed because only standard error is matched.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            CQmfProcBufOda Oda{TQmfRef<CQmfProcBuf>()};
        },
        "m_BufP != nullptr");
    // 8 is already a multiple of 8, so the capacity is exactly 8 and 9 is the first length past
    // it.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            CQmfAdjSegOda Oda(8, nullptr);
            Oda.Used(9);
        },
        "DataUsed <= m_DataSize");
}

} // namespace
