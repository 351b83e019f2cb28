// Lookups in the FLEX suite token tables.
#include "Qmf/FlexSuiteTables.h"

#include <cstring>

namespace {

struct AddressTypeRow
{
    uint32_t Type;
    uint32_t SchemeToken;
    const char* Letters;
};
#define ADDRESS_TYPE_ROW(Type, Token, Letters) {Type, Token, Letters},
// The rows come from a macro list, and the lookups take the first match, so the order matters
// wherever two rows share a type, token or letter.
constexpr AddressTypeRow kAddressTypes[] = {FLEX_SUITE_ADDRESS_TYPES(ADDRESS_TYPE_ROW)};
#undef ADDRESS_TYPE_ROW

struct ContentFormatRow
{
    uint32_t Format;
    uint32_t Token;
};
#define CONTENT_FORMAT_ROW(Name, Value, Token) {Value, Token},
constexpr ContentFormatRow kContentFormats[] = {FLEX_SUITE_CONTENT_FORMATS(CONTENT_FORMAT_ROW)};
#undef CONTENT_FORMAT_ROW

struct ContentTokenRow
{
    uint32_t Token;
    uint32_t Format;
    FlexSuiteContentCoding Coding;
};
#define CONTENT_TOKEN_ROW(Token, Format, Coding) {Token, Format, FlexSuiteContentCoding::Coding},
constexpr ContentTokenRow kContentTokens[] = {FLEX_SUITE_CONTENT_TOKENS(CONTENT_TOKEN_ROW)};
#undef CONTENT_TOKEN_ROW

// Returns null for a token without a row; each caller turns that into its own default.
const ContentTokenRow* FindContentToken(uint32_t Token)
{
    for (const ContentTokenRow& Row : kContentTokens)
        if (Row.Token == Token) return &Row;
    return nullptr;
}

} // namespace

uint32_t SchemeTokenToAddrType(uint32_t Token)
{
    // Zero is what AddrTypeToSchemeToken returns for a type it does not know, so it must not be
    // matched against the rows.
    if (Token == 0) return FlxSuiteAddrTypeOther;
    for (const AddressTypeRow& Row : kAddressTypes)
        if (Row.SchemeToken == Token) return Row.Type;
    return FlxSuiteAddrTypeOther;
}

uint32_t AddrTypeToSchemeToken(uint32_t AddrType)
{
    for (const AddressTypeRow& Row : kAddressTypes)
        if (Row.Type == AddrType) return Row.SchemeToken;
    return 0;
}

uint32_t BmoSchemeLetterToAddrType(uint8_t Letter)
{
    // strchr also finds the terminating zero of a string, so without this check a zero byte would
    // match the first row.
    if (Letter == 0) return FlxSuiteAddrTypeOther;
    for (const AddressTypeRow& Row : kAddressTypes)
        if (std::strchr(Row.Letters, Letter)) return Row.Type;
    return FlxSuiteAddrTypeOther;
}

uint32_t ContentTokenToContentType(uint32_t Token)
{
    const ContentTokenRow* RowP = FindContentToken(Token);
    return RowP ? RowP->Format : ContentFormat_Unknown;
}

// Searches the format table rather than the token table, so the token chosen for a format does not
// depend on how many tokens decode to it. Returns 0 when the format has no row.
uint32_t ContentTypeToContentToken(uint32_t ContentType)
{
    for (const ContentFormatRow& Row : kContentFormats)
        if (Row.Format == ContentType) return Row.Token;
    return 0;
}

// A token without a row is reported as Skipped here and as ContentFormat_Unknown by
// ContentTokenToContentType.
FlexSuiteContentCoding ContentTokenCoding(uint32_t Token)
{
    const ContentTokenRow* RowP = FindContentToken(Token);
    return RowP ? RowP->Coding : FlexSuiteContentCoding::Skipped;
}
