// The UAR payload: tagged fields, read into a decoded message.
#include "CFlexSuiteOut.h"
#include "Qmf/FlexSuiteCodec.h"
#include "Qmf/FlexSuiteText.h"

#include <array>
#include <cstring>

namespace {

// A token: an expandable integer, or when that is 112 or more, the one that follows it.
std::optional<uint32_t> ReadToken(const uint8_t* InP, size_t Len, size_t& Pos)
{
    const std::optional<uint32_t> First = ExpandableInteger(InP, Len, Pos);
    if (!First || *First < 112) return First;
    return ExpandableInteger(InP, Len, Pos);
}

// Address digits, two to a byte, high nibble first: 0-9 are digits, 13 is '@' after which the
// remaining bytes are the text itself, other nibbles give nothing. Writes to OutP unless it is
// null and returns the number of characters.
size_t DecodeBcd(const uint8_t* InP, size_t Len, char* OutP)
{
    size_t Count = 0;
    auto Put = [&](uint8_t C) {
        if (OutP) OutP[Count] = static_cast<char>(C);
        ++Count;
    };
    for (size_t i = 0; i < Len; ++i) {
        for (const uint8_t Nibble : {uint8_t(InP[i] >> 4), uint8_t(InP[i] & 0x0F)}) {
            if (Nibble <= 9) {
                Put(static_cast<uint8_t>('0' + Nibble));
            } else if (Nibble == 13) {
                Put('@');
                for (size_t j = i + 1; j < Len; ++j)
                    Put(InP[j]);
                return Count;
            }
        }
    }
    return Count;
}

void DecodeContent(uint32_t Token, const uint8_t* InP, size_t Len, CFlexSuiteOut& Out)
{
    switch (ContentTokenCoding(Token)) {
    case FlexSuiteContentCoding::Packed:
        if (uint8_t* DstP = Out.Content(Pack7_DecodeLen(InP, Len)))
            Pack7_Decode(InP, Len, reinterpret_cast<char*>(DstP));
        break;
    case FlexSuiteContentCoding::Copied:
        if (uint8_t* DstP = Out.Content(Len)) std::memcpy(DstP, InP, Len);
        break;
    case FlexSuiteContentCoding::Skipped:
        break;
    }
}

// What follows a tag; tags not listed are followed by nothing.
enum class Field
{
    None,
    Content,      // length, content bytes
    Skipped,      // length, bytes of no use here
    NewAddress,   // length, bytes of no use here; opens an address
    TextAddress,  // length, the text of an address
    DigitAddress, // length, the digits of an address
    TwoBytes,     // two bytes of no use here
    Token,        // a token of no use here
    ContentToken, // the token of the content that follows
    Scheme        // the scheme token of a new address
};

// The tags that are followed by something, with what follows them.
struct TagField
{
    uint8_t Tag;
    Field F;
};
constexpr TagField kTagFields[] = {
    {0, Field::Content},       {8, Field::Skipped},       {16, Field::NewAddress},
    {17, Field::TextAddress},  {18, Field::Skipped},      {19, Field::Skipped},
    {20, Field::Skipped},      {21, Field::DigitAddress}, {31, Field::Skipped},
    {32, Field::Skipped},      {33, Field::Skipped},      {34, Field::Skipped},
    {35, Field::Skipped},      {36, Field::Skipped},      {37, Field::Skipped},
    {47, Field::Skipped},      {50, Field::TwoBytes},     {64, Field::Token},
    {72, Field::ContentToken}, {80, Field::Scheme},       {81, Field::Token},
    {82, Field::Token},        {96, Field::Token},        {97, Field::Token},
    {98, Field::Token},
};

// Indexed by tag, for every tag below 128.
constexpr std::array<Field, 128> MakeFieldOfTag()
{
    std::array<Field, 128> Table{};
    for (const TagField& T : kTagFields)
        Table[T.Tag] = T.F;
    return Table;
}
constexpr std::array<Field, 128> kFieldOfTag = MakeFieldOfTag();

Field FieldOf(uint32_t Tag)
{
    return Tag < kFieldOfTag.size() ? kFieldOfTag[Tag] : Field::None;
}

bool HasLength(Field F)
{
    return F == Field::Content || F == Field::Skipped || F == Field::NewAddress ||
           F == Field::TextAddress || F == Field::DigitAddress;
}

// The Len bytes of a field with a length, all of them in the payload.
void DecodeLengthField(Field F, const uint8_t* InP, size_t Len, uint32_t ContentToken,
                       CFlexSuiteOut& Out)
{
    switch (F) {
    case Field::Content:
        DecodeContent(ContentToken, InP, Len, Out);
        break;
    case Field::NewAddress:
        Out.OpenAddress(FlxSuiteAddrTypeDefault);
        break;
    case Field::TextAddress:
        if (!Out.AddressOpen()) Out.OpenAddress(FlxSuiteAddrTypeDefault);
        if (char* TextP = Out.AddressText(Len)) std::memcpy(TextP, InP, Len);
        break;
    case Field::DigitAddress:
        if (!Out.AddressOpen()) Out.OpenAddress(FlxSuiteAddrTypeDefault);
        if (char* TextP = Out.AddressText(DecodeBcd(InP, Len, nullptr))) DecodeBcd(InP, Len, TextP);
        break;
    default:
        break;
    }
}

FlexSuiteStatus WalkUAR(const uint8_t* InP, size_t Len, CFlexSuiteOut& Out)
{
    uint32_t ContentToken = 'F';
    size_t Pos = 1;
    while (Pos < Len && !Out.Full()) {
        const std::optional<uint32_t> Tag = ExpandableInteger(InP, Len, Pos);
        if (!Tag) return FlexSuite_ParseError;
        const Field F = FieldOf(*Tag);
        if (HasLength(F)) {
            const std::optional<uint32_t> FieldLen = ExpandableInteger(InP, Len, Pos);
            if (!FieldLen) return FlexSuite_ParseError;
            if (*FieldLen > Len - Pos) {
                // Other fields that do not fit are passed over; the bytes after the length are
                // read as the next tag.
                if (F == Field::TextAddress) return FlexSuite_ParseError;
                continue;
            }
            DecodeLengthField(F, InP + Pos, *FieldLen, ContentToken, Out);
            Pos += *FieldLen;
        } else if (F == Field::TwoBytes) {
            if (Len - Pos >= 2) Pos += 2;
        } else if (F != Field::None) {
            const std::optional<uint32_t> Token = ReadToken(InP, Len, Pos);
            if (!Token) return FlexSuite_ParseError;
            if (F == Field::ContentToken) {
                ContentToken = *Token;
                Out.ContentType(ContentTokenToContentType(*Token));
            } else if (F == Field::Scheme) {
                Out.OpenAddress(SchemeTokenToAddrType(*Token));
            }
        }
    }
    return FlexSuite_Success;
}

} // namespace

FlexSuiteStatus ParseUAR(const uint8_t* InBufP, size_t InBufLen, void* OutBufP, size_t OutBufLen)
{
    return FlexSuiteDecode(FlexSuite_UAR, ContentFormat_PlainText, WalkUAR, InBufP, InBufLen,
                           OutBufP, OutBufLen);
}

size_t GetReqUARBufSize(const uint8_t* InBufP, size_t InBufLen)
{
    return FlexSuiteMeasure(FlexSuite_UAR, ContentFormat_PlainText, WalkUAR, InBufP, InBufLen);
}
