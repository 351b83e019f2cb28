// BMO payloads: addresses and their separators, typed and untyped content, content that runs
// past the end, and the exact output size of each payload.
#include "Qmf/FlexSuiteCodec.h"
#include "qmf/FlexSuiteDecodedMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the BMO parser from a table of payloads and expected plain values. The shared helper
// measures each payload, decodes it in exactly that many bytes, and for those that decode also
// tries each smaller buffer. A separate test pins the byte offsets of one decoded message, which
// the table cannot show because it compares values only.
constexpr uint32_t kBmo = FlexSuite_BMO;

// Expected values are status, kind, content type, content and addresses. 0x1A starts an address,
// the next byte selects its type, and its text runs to 0x1F, a content marker or the end. In the
// two-address case 'P' gives {1, "12"}, 0x1F ends it, 'T' gives {5, "3"}, and 0xC0 with length 1
// gives content "x" of type 6. Type 7 goes with no content at all, which differs from the empty
// content of a zero length.
const QmTest::FlexCase kBmoCases[] = {
    {"address and typed plain text",
     {0xFD, 0x1A, 'E', 'a', 'b', 0xC2, 2, 'h', 'i'},
     {0, kBmo, 0, "hi", {{0, "ab"}}}},
    {"untyped text alone", {0xFD, 'h', 'i'}, {0, kBmo, 0, "hi", {}}},
    {"nothing", {0xFD}, {0, kBmo, 7, std::nullopt, {}}},
    {"two addresses and FLEX suite content",
     {0xFD, 0x1A, 'P', '1', '2', 0x1F, 0x1A, 'T', '3', 0xC0, 1, 'x'},
     {0, kBmo, 6, "x", {{1, "12"}, {5, "3"}}}},
    {"untyped text after an address",
     {0xFD, 0x1A, 'U', 'u', 0x1F, 'r', 'e', 's', 't'},
     {0, kBmo, 0, "rest", {{1, "u"}}}},
    {"unknown letter and empty jpeg content",
     {0xFD, 0x1A, 'Z', 'z', 0xC1, 0},
     {0, kBmo, 5, "", {{6, "z"}}}},
    {"address to the end", {0xFD, 0x1A, 'F', 'f', 'a'}, {0, kBmo, 7, std::nullopt, {{4, "fa"}}}},
    {"address start at the end", {0xFD, 0x1A}, {0, kBmo, 7, std::nullopt, {{6, ""}}}},
    {"separator at the end", {0xFD, 0x1A, 'E', 'a', 0x1F}, {0, kBmo, 7, std::nullopt, {{0, "a"}}}},
    {"bytes after typed content are ignored",
     {0xFD, 0x1A, 'E', 'a', 0xC2, 1, 'x', 'y', 'z'},
     {0, kBmo, 0, "x", {{0, "a"}}}},
    {"a marker first is untyped content", {0xFD, 0xC2, 1, 'x'}, {0, kBmo, 0, "\xC2\x01x", {}}},
    {"address start and NUL inside a text",
     {0xFD, 0x1A, 'E', 'a', 0x1A, 0, 'b', 0xC2, 0},
     {0, kBmo, 0, "", {{0, "a\x1A"}}}},
    {"typed content past the end",
     {0xFD, 0x1A, 'E', 'a', 0xC2, 5, 'h'},
     QmTest::FlexFails(FlexSuite_ParseError)},
    {"typed content without its length",
     {0xFD, 0x1A, 'E', 'a', 0xC2},
     QmTest::FlexFails(FlexSuite_ParseError)},
    {"not BMO", {0x15, 17, 1, 'a'}, QmTest::FlexFails(FlexSuite_UnknownEncoding)},
    {"empty", {}, QmTest::FlexFails(FlexSuite_ParseError)},
};

TEST(FlexSuiteBmo, DecodesEachCaseInExactlyItsMeasuredSize)
{
    QmTest::ExpectEachDecodesInItsMeasuredSize(ParseBMO, GetReqBMOBufSize, kBmoCases);
}

TEST(FlexSuiteBmo, LaysOutTheAddressItsTextAndTheContent)
{
    const std::vector<uint8_t> In = {0xFD, 0x1A, 'E', 'a', 'b', 0xC2, 2, 'h', 'i'};
    // 48 bytes of message header, 25 for one address node, 3 for "ab" and its NUL, 3 for "hi" and
    // its NUL.
    EXPECT_EQ(GetReqBMOBufSize(In.data(), In.size()), 79u);
    std::vector<uint8_t> Out(79);
    ASSERT_EQ(ParseBMO(In.data(), In.size(), Out.data(), Out.size()), FlexSuite_Success);
    const auto* MsgP = reinterpret_cast<const _FlxSuiteDecodedMsg_*>(Out.data());
    ASSERT_NE(MsgP->ToAddrP, nullptr);
    // The parts follow each other without gaps: node at 48, its text at 48 + 25 = 73, content at
    // 73 + 3 = 76.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(MsgP->ToAddrP), Out.data() + 48);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(MsgP->ToAddrP->TextP), Out.data() + 73);
    EXPECT_EQ(MsgP->ContentP, Out.data() + 76);
    EXPECT_EQ(std::vector<uint8_t>(Out.begin() + 73, Out.end()),
              (std::vector<uint8_t>{'a', 'b', 0, 'h', 'i', 0}));
}

} // namespace
