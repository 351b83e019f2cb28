// The FLEX suite token maps, both ways, over every byte; the address type names.
#include "Qmf/FlexSuiteTables.h"
#include "Qmf/QmfAddressType.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(FlexSuiteTables, ContentTokensReadAsTheirFormatsAndEveryOtherByteAsUnknown)
{
    const std::map<uint32_t, uint32_t> Listed = {{'B', 0}, {'D', 0}, {'E', 0}, {'F', 0}, {'0', 1},
                                                 {'1', 2}, {'H', 3}, {'G', 4}, {'P', 6}};
    for (uint32_t Token = 0; Token < 0x200; ++Token) {
        const auto It = Listed.find(Token);
        EXPECT_EQ(ContentTokenToContentType(Token), It == Listed.end() ? 7u : It->second) << Token;
    }
    // Format 5 writes 0x07, but 0x07 reads back as 7, so this format does not survive a round
    // trip.
    EXPECT_EQ(ContentTokenToContentType(0x07), 7u); // what Jpeg writes
}

TEST(FlexSuiteTables, ContentCodingOfEachToken)
{
    for (uint32_t Token = 0; Token < 0x200; ++Token) {
        const std::string Packed = "BF", Copied = "01DEGHP";
        FlexSuiteContentCoding Expected = FlexSuiteContentCoding::Skipped;
        // Without the 0x80 bound, char(0x142) would narrow to 'B' and the test would wrongly
        // expect Packed.
        if (Token && Token < 0x80 && Packed.find(char(Token)) != std::string::npos)
            Expected = FlexSuiteContentCoding::Packed;
        if (Token && Token < 0x80 && Copied.find(char(Token)) != std::string::npos)
            Expected = FlexSuiteContentCoding::Copied;
        EXPECT_EQ(ContentTokenCoding(Token), Expected) << Token;
    }
}

TEST(FlexSuiteTables, ContentFormatsWriteTheirTokens)
{
    // The index is the format; 7, which unlisted tokens read as, has no token and writes 0.
    const uint32_t Tokens[] = {'B', '0', '1', 'H', 'G', 0x07, 'P', 0, 0, 0};
    for (uint32_t Type = 0; Type < std::size(Tokens); ++Type)
        EXPECT_EQ(ContentTypeToContentToken(Type), Tokens[Type]) << Type;
    EXPECT_EQ(ContentTypeToContentToken(0xFFFFFFFF), 0u);
}

TEST(FlexSuiteTables, SchemeTokensBothWays)
{
    const std::map<uint32_t, uint32_t> Read = {{1, 1}, {2, 0}, {6, 5}, {7, 4}};
    for (uint32_t Token = 0; Token < 0x200; ++Token) {
        const auto It = Read.find(Token);
        EXPECT_EQ(SchemeTokenToAddrType(Token), It == Read.end() ? 6u : It->second) << Token;
    }
    // Types 0, 1, 4 and 5 get back the token they are read from; the others write 0.
    const uint32_t Written[] = {2, 1, 0, 0, 7, 6, 0, 0};
    for (uint32_t Type = 0; Type < std::size(Written); ++Type)
        EXPECT_EQ(AddrTypeToSchemeToken(Type), Written[Type]) << Type;
    EXPECT_EQ(AddrTypeToSchemeToken(0xFFFFFFFF), 0u);
}

TEST(FlexSuiteTables, BmoSchemeLettersAndEveryOtherByteAsOther)
{
    const std::map<uint8_t, uint32_t> Letters = {{'E', 0}, {'P', 1}, {'U', 1}, {'F', 4}, {'T', 5}};
    // The counter is wider than a byte because a uint8_t would wrap at 255 and the loop would not
    // end.
    for (uint32_t Byte = 0; Byte < 256; ++Byte) {
        const auto It = Letters.find(uint8_t(Byte));
        EXPECT_EQ(BmoSchemeLetterToAddrType(uint8_t(Byte)),
                  It == Letters.end() ? FlxSuiteAddrTypeOther : It->second)
            << Byte;
    }
}

TEST(QmfAddressType, NamesOfEveryValue)
{
    const std::map<uint32_t, std::string> Names = {
        {1, "Email"},        {2, "Pager"},     {3, "WCTP"},      {4, "IM"},   {5, "Fax"},
        {6, "Phone"},        {7, "SDP"},       {8, "MDT"},       {9, "TNPP"}, {10, "TAP"},
        {253, "AlarmRelay"}, {254, "Unknown"}, {255, "Internal"}};
    // Going past 0xFF shows that 0x101 is not cut down to 1 and named "Email".
    for (uint32_t Type = 0; Type < 0x300; ++Type) {
        const auto It = Names.find(Type);
        EXPECT_EQ(std::string(QmfAddressTypeName(Type)), It == Names.end() ? "???" : It->second)
            << Type;
    }
    EXPECT_STREQ(QmfAddressTypeName(0xFFFFFFFF), "???");
    EXPECT_EQ(QmfAddr_Unknown, 254u);
}

} // namespace
