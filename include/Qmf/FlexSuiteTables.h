// The token tables of FLEX suite payloads: the message kinds by first byte, the content formats
// with the content tokens that carry them, and the payload address types with their scheme
// tokens and the scheme letters of BMO addresses.
#pragma once

#include <cstdint>

// The first byte of a payload.
enum _flex_suite_encoding_types_ : uint32_t
{
    FlexSuite_UAR = 0x15, // tagged: ParseUAR
    FlexSuite_BMO = 0xFD, // separated: ParseBMO
    FlexSuite_SPL = 0x11, // encrypted wrapper: Spl_DecodeMessage with a key first
};

// Content formats: X(Name, Value, token written for it). The numbering is that of the public
// encoding types; a format without a token of its own is written as 0x00.
#define FLEX_SUITE_CONTENT_FORMATS(X)                                                              \
    X(PlainText, 0, 'B')                                                                           \
    X(Binary, 1, '0')                                                                              \
    X(VCalendar, 2, '1')                                                                           \
    X(VCard, 3, 'H')                                                                               \
    X(Gif, 4, 'G')                                                                                 \
    X(Jpeg, 5, 0x07)                                                                               \
    X(FlexSuite, 6, 'P')                                                                           \
    X(Unknown, 7, 0x00)

#define FLEX_SUITE_CONTENT_FORMAT_MEMBER(Name, Value, Token) ContentFormat_##Name = Value,
enum _ContentFormatTypes_ : uint32_t
{
    FLEX_SUITE_CONTENT_FORMATS(FLEX_SUITE_CONTENT_FORMAT_MEMBER)
};
#undef FLEX_SUITE_CONTENT_FORMAT_MEMBER

// How the bytes of UAR content carry it.
enum class FlexSuiteContentCoding
{
    Packed, // 7-bit packed text
    Copied, // the bytes themselves
    Skipped // not decoded
};

// Content tokens as read: X(Token, Format, Coding). Every other token reads as Unknown, Skipped.
// Not the inverse of the tokens written: Jpeg's 0x07 reads as Unknown.
#define FLEX_SUITE_CONTENT_TOKENS(X)                                                               \
    X('B', ContentFormat_PlainText, Packed)                                                        \
    X('D', ContentFormat_PlainText, Copied)                                                        \
    X('E', ContentFormat_PlainText, Copied)                                                        \
    X('F', ContentFormat_PlainText, Packed)                                                        \
    X('0', ContentFormat_Binary, Copied)                                                           \
    X('1', ContentFormat_VCalendar, Copied)                                                        \
    X('H', ContentFormat_VCard, Copied)                                                            \
    X('G', ContentFormat_Gif, Copied)                                                              \
    X('P', ContentFormat_FlexSuite, Copied)

// Payload address types (`_FlxSuiteAddressType_`, 0 to 6): X(Type, scheme token, BMO scheme
// letters). A scheme token reads as the type that writes it; token 0 and tokens not listed read
// as the last type, as do letters not listed; types 2 and 3 have no token and write 0.
#define FLEX_SUITE_ADDRESS_TYPES(X)                                                                \
    X(0, 2, "E")                                                                                   \
    X(1, 1, "PU")                                                                                  \
    X(2, 0, "")                                                                                    \
    X(3, 0, "")                                                                                    \
    X(4, 7, "F")                                                                                   \
    X(5, 6, "T")                                                                                   \
    X(6, 0, "")

// The type of addresses that carry no scheme of their own (UAR tags 16, 17 and 21).
constexpr uint32_t FlxSuiteAddrTypeDefault = 1;
// The type read for an unknown scheme token or letter.
constexpr uint32_t FlxSuiteAddrTypeOther = 6;

uint32_t SchemeTokenToAddrType(uint32_t Token);
uint32_t AddrTypeToSchemeToken(uint32_t AddrType);
// The type of a BMO address's scheme letter.
uint32_t BmoSchemeLetterToAddrType(uint8_t Letter);

uint32_t ContentTokenToContentType(uint32_t Token);
uint32_t ContentTypeToContentToken(uint32_t ContentType);
FlexSuiteContentCoding ContentTokenCoding(uint32_t Token);
