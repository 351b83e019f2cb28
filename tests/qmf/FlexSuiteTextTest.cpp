// Expandable integers and packed 7-bit text: exact values and bytes, truncated input, and
// packed text of every length against a bit-by-bit packer.
#include "Qmf/FlexSuiteText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct ExpandableCase
{
    std::vector<uint8_t> Bytes;
    uint32_t Value;
    size_t Consumed;
};

const ExpandableCase kExpandableCases[] = {
    {{0x05}, 5, 1},
    {{0x00}, 0, 1},
    {{0x7F}, 127, 1},
    {{0x81, 0x00}, 128, 2},
    {{0x81, 0x80, 0x00}, 16384, 3},
    {{0xFF, 0x7F}, 0x3FFF, 2},
    {{0x05, 0x81}, 5, 1},                                // the next integer is not read
    {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF, 5},     // 32 bits exactly
    {{0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 0x01, 6},     // bits above 32 are dropped
    {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x2A}, 42, 7}, // leading zero groups
};

TEST(ExpandableInteger, ValuesAndBytesConsumed)
{
    for (const ExpandableCase& C : kExpandableCases) {
        // Two bytes in front, so that the index is really advanced from where it starts.
        std::vector<uint8_t> In = {0xAA, 0xBB};
        In.insert(In.end(), C.Bytes.begin(), C.Bytes.end());
        size_t Index = 2;
        const std::optional<uint32_t> Value = ExpandableInteger(In.data(), In.size(), Index);
        ASSERT_TRUE(Value.has_value()) << C.Value;
        EXPECT_EQ(*Value, C.Value);
        EXPECT_EQ(Index, 2 + C.Consumed) << C.Value;
    }
}

TEST(ExpandableInteger, RefusesAnIntegerThatDoesNotEndInTheInput)
{
    for (const ExpandableCase& C : kExpandableCases) {
        for (size_t Len = 0; Len < C.Consumed; ++Len) {
            // Exactly Len bytes on the heap, so that a read past them is caught under ASan.
            const std::vector<uint8_t> Short(C.Bytes.begin(), C.Bytes.begin() + Len);
            size_t Index = 0;
            EXPECT_FALSE(ExpandableInteger(Short.data(), Short.size(), Index)) << C.Value;
            EXPECT_EQ(Index, 0u);
        }
    }
    size_t Index = 3;
    const uint8_t Byte = 0x05;
    EXPECT_FALSE(ExpandableInteger(&Byte, 1, Index)); // index already at the end
    EXPECT_EQ(Index, 3u);
}

// Packs Text from bit 6 of the first byte on, seven bits to a character, most significant
// first; the flag is set when the last byte has room for a whole character more.
std::vector<uint8_t> Pack(const std::string& Text)
{
    std::vector<bool> Bits = {false};
    for (char C : Text)
        for (int b = 6; b >= 0; --b)
            Bits.push_back((C >> b) & 1);
    std::vector<uint8_t> Out((Bits.size() + 7) / 8);
    for (size_t i = 0; i < Bits.size(); ++i)
        if (Bits[i]) Out[i / 8] |= uint8_t(0x80 >> (i % 8));
    if (8 * Out.size() - Bits.size() >= 7) Out[0] |= 0x80;
    return Out;
}

std::string Unpack(const std::vector<uint8_t>& Bytes)
{
    std::string Out(Pack7_DecodeLen(Bytes.data(), Bytes.size()) + 1, '\xEE');
    const size_t Count = Pack7_Decode(Bytes.data(), Bytes.size(), Out.data());
    EXPECT_EQ(Out[Count], '\0');
    Out.resize(Count);
    return Out;
}

TEST(Pack7, DecodeLenCountsSevenBitsAfterTheFlag)
{
    const std::vector<uint8_t> Clear(7, 0x41), Set = {0xC1, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41};
    EXPECT_EQ(Pack7_DecodeLen(Clear.data(), Clear.size()), 7u);
    EXPECT_EQ(Pack7_DecodeLen(Set.data(), Set.size()), 6u);
    const uint8_t One = 0x00, OneFlag = 0x80;
    EXPECT_EQ(Pack7_DecodeLen(&One, 1), 1u);
    EXPECT_EQ(Pack7_DecodeLen(&OneFlag, 1), 0u);
    EXPECT_EQ(Pack7_DecodeLen(&One, 0), 0u);
    EXPECT_EQ(Pack7_DecodeLen(nullptr, 5), 0u);
    for (size_t Len = 1; Len < 64; ++Len) {
        const std::vector<uint8_t> Bytes(Len, 0x00);
        EXPECT_EQ(Pack7_DecodeLen(Bytes.data(), Len), (8 * Len - 1) / 7) << Len;
    }
}

TEST(Pack7, DecodesKnownBytes)
{
    EXPECT_EQ(Unpack({0x68, 0xD2}), "hi");
    EXPECT_EQ(Unpack({0x61, 0xC5, 0x8C}), "abc");
    EXPECT_EQ(Unpack({0x48}), "H");
    // The flag drops the last character: "ab" and seven padding bits.
    EXPECT_EQ(Unpack({0xE1, 0xC4, 0x00}), "ab");
    EXPECT_EQ(Unpack({}), "");
    char Out[4] = "xyz";
    EXPECT_EQ(Pack7_Decode(nullptr, 0, Out), 0u);
    EXPECT_STREQ(Out, "");
}

TEST(Pack7, DecodesWhatIsPackedAtEveryLength)
{
    std::mt19937 Gen(11);
    size_t Flagged = 0;
    for (size_t Len = 0; Len < 200; ++Len) {
        std::string Text(Len, ' ');
        for (char& C : Text)
            C = char(1 + Gen() % 127);
        const std::vector<uint8_t> Bytes = Pack(Text);
        Flagged += Bytes[0] >> 7;
        EXPECT_EQ(Unpack(Bytes), Text) << Len;
    }
    EXPECT_GT(Flagged, 0u);
}

} // namespace
