// UAR payloads: each tag's field, the fields that do not fit, truncated integers, and the exact
// output size of each payload.
#include "Qmf/FlexSuiteCodec.h"
#include "qmf/FlexSuiteDecodedMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QmTest::FlexDecoded;

// Feeds hand-built payloads to the parser and checks the decoded message, the size measured
// beforehand and the place of each piece in the output. A caller asks GetReqUARBufSize for the
// size and then gives ParseUAR a buffer of that size, so the two must agree on how a payload
// reads. Tagged fields follow a leading 0x15, and state carries over between them: an address
// opened by one tag can take its text from a later one. The table holds the field behaviour, and
// separate tests cover offsets, growth and refused buffers.
constexpr uint32_t kUar = FlexSuite_UAR;

// A row is a name, the payload and the outcome, which on success ends with content type, content
// and addresses as pairs of type and text. Tag 80 with token 2 opens an address of type 0, and a
// following tag 17 fills that same address, so one pair results. Digits come from nibbles: 0x12
// 0x34 0x5F gives "12345", and a nibble D gives '@', after which whole bytes are text. Tag 17 with
// too long a length fails the parse, while digits, content and tag 16 that do not fit are dropped
// without an error.
const QmTest::FlexCase kUarCases[] = {
    {"no fields", {0x15}, {0, kUar, 0, std::nullopt, {}}},
    {"text address and packed text",
     {0x15, 17, 2, 'a', 'b', 0, 2, 0x68, 0xD2},
     {0, kUar, 0, "hi", {{1, "ab"}}}},
    {"text address of no characters", {0x15, 17, 0}, {0, kUar, 0, std::nullopt, {{1, ""}}}},
    {"text address past the end", {0x15, 17, 5, 'a', 'b'}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"scheme then text in the same address",
     {0x15, 80, 2, 17, 3, 'x', 'y', 'z'},
     {0, kUar, 0, std::nullopt, {{0, "xyz"}}}},
    {"two schemes: the first keeps no text",
     {0x15, 80, 7, 80, 6, 17, 1, 'q'},
     {0, kUar, 0, std::nullopt, {{4, ""}, {5, "q"}}}},
    {"unknown scheme token", {0x15, 80, 9}, {0, kUar, 0, std::nullopt, {{6, ""}}}},
    {"scheme token after 112", {0x15, 80, 0x70, 7}, {0, kUar, 0, std::nullopt, {{4, ""}}}},
    {"tag 16 opens the address a text fills",
     {0x15, 16, 1, 0xFF, 17, 1, 'z'},
     {0, kUar, 0, std::nullopt, {{1, "z"}}}},
    {"tag 16 that does not fit opens nothing",
     {0x15, 16, 5, 17, 1, 'z'},
     {0, kUar, 0, std::nullopt, {{1, "z"}}}},
    {"text after a closed address opens another",
     {0x15, 17, 1, 'a', 17, 1, 'b'},
     {0, kUar, 0, std::nullopt, {{1, "a"}, {1, "b"}}}},
    {"digits", {0x15, 21, 3, 0x12, 0x34, 0x5F}, {0, kUar, 0, std::nullopt, {{1, "12345"}}}},
    {"digits then '@' and the rest as text",
     {0x15, 21, 4, 0x12, 0xD0, 'a', 'b'},
     {0, kUar, 0, std::nullopt, {{1, "12@ab"}}}},
    {"'@' in a low nibble",
     {0x15, 21, 3, 0x1D, 'x', 'y'},
     {0, kUar, 0, std::nullopt, {{1, "1@xy"}}}},
    {"digits that do not fit", {0x15, 21, 3, 7}, {0, kUar, 0, std::nullopt, {}}},
    {"digits into a scheme's address",
     {0x15, 80, 6, 21, 1, 0x98},
     {0, kUar, 0, std::nullopt, {{5, "98"}}}},
    {"binary content",
     {0x15, 72, '0', 0, 3, 0x01, 0x00, 0x03},
     {0, kUar, 1, std::string("\x01\x00\x03", 3), {}}},
    {"content token after 112", {0x15, 72, 0x70, 'G', 0, 1, 0xAA}, {0, kUar, 4, "\xAA", {}}},
    {"plain text copied", {0x15, 72, 'D', 0, 2, 'h', 'i'}, {0, kUar, 0, "hi", {}}},
    {"packed text by token", {0x15, 72, 'B', 0, 3, 0x61, 0xC5, 0x8C}, {0, kUar, 0, "abc", {}}},
    {"unknown token skips the content",
     {0x15, 72, 'Z', 0, 2, 0x01, 0x02},
     {0, kUar, 7, std::nullopt, {}}},
    {"jpeg's own token reads as unknown",
     {0x15, 72, 0x07, 0, 1, 0x01},
     {0, kUar, 7, std::nullopt, {}}},
    {"the last content wins", {0x15, 72, 'D', 0, 1, 'a', 0, 1, 'b'}, {0, kUar, 0, "b", {}}},
    {"content that does not fit is passed over", {0x15, 0, 5, 7}, {0, kUar, 0, std::nullopt, {}}},
    {"skipped fields",
     {0x15, 8, 2, 0xAA, 0xBB, 50, 0xCC, 0xDD, 64, 5, 98, 0x70, 0x81, 0x00, 17, 1, 'k'},
     {0, kUar, 0, std::nullopt, {{1, "k"}}}},
    {"every skipped tag",
     {0x15, 18, 1,  0, 19, 1,  0, 20, 1,  0, 31, 1,  0, 32, 1, 0,  33, 1,  0, 34, 1, 0,  35,
      1,    0,  36, 1, 0,  37, 1, 0,  47, 1, 0,  81, 1, 82, 1, 96, 1,  97, 1, 17, 1, 'k'},
     {0, kUar, 0, std::nullopt, {{1, "k"}}}},
    {"two skipped bytes that do not fit", {0x15, 50, 7}, {0, kUar, 0, std::nullopt, {}}},
    {"tags that hold nothing",
     {0x15, 7, 1, 99, 17, 1, 'k'},
     {0, kUar, 0, std::nullopt, {{1, "k"}}}},
    {"a tag in two bytes", {0x15, 0x80, 17, 1, 'm'}, {0, kUar, 0, std::nullopt, {{1, "m"}}}},
    {"truncated tag", {0x15, 0x81}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"truncated length", {0x15, 0, 0x81}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"missing length", {0x15, 8}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"truncated token", {0x15, 72, 0xF0}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"missing second token", {0x15, 80, 0x70}, QmTest::FlexFails(FlexSuite_ParseError)},
    {"not UAR", {0xFD, 'h', 'i'}, QmTest::FlexFails(FlexSuite_UnknownEncoding)},
    {"empty", {}, QmTest::FlexFails(FlexSuite_ParseError)},
};

TEST(FlexSuiteUar, DecodesEachCaseInExactlyItsMeasuredSize)
{
    // Parser and measuring function go in together, so a row added to the table checks both
    // without further code.
    QmTest::ExpectEachDecodesInItsMeasuredSize(ParseUAR, GetReqUARBufSize, kUarCases);
}

TEST(FlexSuiteUar, LaysOutHeaderNodesTextsAndContentInOrder)
{
    const std::vector<uint8_t> In = {0x15, 17, 2, 'a', 'b', 17, 1, 'c', 0, 2, 0x68, 0xD2};
    // Header 48; node 24 and its empty text; "ab"; padding to 8; node, empty text; "c"; "hi".
    ASSERT_EQ(sizeof(_FlxSuiteDecodedMsg_), 48u);
    // The offsets below rest on these two struct sizes, so a platform with other pointer widths
    // stops here instead of failing on each offset.
    ASSERT_EQ(sizeof(_AddressType_), 24u);
    // The pieces start at 48 (node), 73 ("ab"), 80 (node, after padding from 76), 105 ("c") and
    // 107 ("hi"), and end at 110.
    EXPECT_EQ(GetReqUARBufSize(In.data(), In.size()), 48u + 25 + 3 + 4 + 25 + 2 + 3);
    std::vector<uint8_t> Out(GetReqUARBufSize(In.data(), In.size()));
    ASSERT_EQ(ParseUAR(In.data(), In.size(), Out.data(), Out.size()), FlexSuite_Success);
    const auto* MsgP = reinterpret_cast<const _FlxSuiteDecodedMsg_*>(Out.data());
    auto Offset = [&](const void* P) { return static_cast<const uint8_t*>(P) - Out.data(); };
    ASSERT_NE(MsgP->ToAddrP, nullptr);
    ASSERT_NE(MsgP->ToAddrP->NextP, nullptr);
    EXPECT_EQ(Offset(MsgP->ToAddrP), 48);
    // The node takes 48 to 71 and its empty text byte 72, so the real text starts at 73 and TextP
    // must have moved to it.
    EXPECT_EQ(Offset(MsgP->ToAddrP->TextP), 73);
    EXPECT_EQ(Offset(MsgP->ToAddrP->NextP), 80);
    EXPECT_EQ(Offset(MsgP->ToAddrP->NextP->TextP), 105);
    EXPECT_EQ(Offset(MsgP->ContentP), 107);
    // Three bytes are reserved for "hi" and its zero, but the length leaves the zero out.
    EXPECT_EQ(MsgP->ContentLen, 2u);
    EXPECT_EQ(MsgP->ToAddrP->NextP->NextP, nullptr);
}

TEST(FlexSuiteUar, MeasuresEveryDigitAndEveryPackedCharacter)
{
    // Ten bytes of digits give twenty characters; nine packed bytes give ten characters.
    std::vector<uint8_t> In = {0x15, 21, 10};
    In.insert(In.end(), 10, 0x99);
    In.insert(In.end(), {0, 9});
    In.insert(In.end(), 9, 0x00);
    // The address text needs 20 characters and a zero; the content needs (8 * 9 - 1) / 7 = 10
    // characters and a zero. No second node follows, so there is no padding.
    EXPECT_EQ(GetReqUARBufSize(In.data(), In.size()), 48u + 25 + 21 + 11);
    const FlexDecoded Got = QmTest::FlexDecode(ParseUAR, In, 48 + 25 + 21 + 11);
    ASSERT_EQ(Got.To.size(), 1u);
    EXPECT_EQ(Got.To[0].Text, std::string(20, '9'));
    // The content consists of zero characters, so its length has to come from the decoded count
    // and not from a search for a terminator.
    EXPECT_EQ(Got.Content, std::string(10, '\0'));
}

TEST(FlexSuiteUar, RefusesAnOutputBufferNotAlignedForTheHeader)
{
    const std::vector<uint8_t> In = {0x15, 17, 1, 'a'};
    // The array itself is aligned to 8, which makes Out + 1 certainly misaligned.
    alignas(8) uint8_t Out[160];
    // This payload needs 48 + 25 + 2 = 75 bytes and 159 are offered, so only the alignment can
    // cause the refusal, although the result is the one for a small buffer.
    EXPECT_EQ(ParseUAR(In.data(), In.size(), Out + 1, sizeof Out - 1), FlexSuite_BufferTooSmall);
    EXPECT_EQ(ParseUAR(In.data(), In.size(), nullptr, 1000), FlexSuite_BufferTooSmall);
    // The same input and array succeed from the aligned start, which rules out the payload as the
    // cause.
    EXPECT_EQ(ParseUAR(In.data(), In.size(), Out, sizeof Out), FlexSuite_Success);
}

} // namespace
