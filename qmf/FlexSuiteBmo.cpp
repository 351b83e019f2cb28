// The BMO payload: separated addresses and content, read into a decoded message.
#include "CFlexSuiteOut.h"
#include "Qmf/FlexSuiteCodec.h"

#include <cstring>

namespace {

constexpr uint8_t kAddressStart = 0x1A;
constexpr uint8_t kAddressEnd = 0x1F;

// The markers that end the addresses and start typed content, with the type each gives.
struct ContentMarker
{
    uint8_t Marker;
    uint32_t Type;
};
constexpr ContentMarker kContentMarkers[] = {
    {0xC0, ContentFormat_FlexSuite},
    {0xC1, ContentFormat_Jpeg},
    {0xC2, ContentFormat_PlainText},
};

const ContentMarker* FindMarker(uint8_t Byte)
{
    for (const ContentMarker& M : kContentMarkers)
        if (M.Marker == Byte) return &M;
    return nullptr;
}

// An address from Pos, just after its 0x1A: the scheme letter, then text up to a separator or
// the end. Leaves Pos on the separator.
void ReadAddress(const uint8_t* InP, size_t Len, size_t& Pos, CFlexSuiteOut& Out)
{
    Out.OpenAddress(Pos < Len ? BmoSchemeLetterToAddrType(InP[Pos++]) : FlxSuiteAddrTypeOther);
    size_t End = Pos;
    while (End < Len && InP[End] != kAddressEnd && !FindMarker(InP[End]))
        ++End;
    if (char* TextP = Out.AddressText(End - Pos)) std::memcpy(TextP, InP + Pos, End - Pos);
    Pos = End;
}

void PutContent(const uint8_t* InP, size_t Len, uint32_t Type, CFlexSuiteOut& Out)
{
    Out.ContentType(Type);
    if (uint8_t* DstP = Out.Content(Len)) std::memcpy(DstP, InP, Len);
}

FlexSuiteStatus WalkBMO(const uint8_t* InP, size_t Len, CFlexSuiteOut& Out)
{
    size_t Pos = 1;
    while (Pos < Len && !Out.Full()) {
        if (InP[Pos] != kAddressStart) {
            PutContent(InP + Pos, Len - Pos, ContentFormat_PlainText, Out);
            break;
        }
        ReadAddress(InP, Len, ++Pos, Out);
        if (Pos == Len) break;
        const ContentMarker* MarkerP = FindMarker(InP[Pos++]);
        if (!MarkerP) continue;
        // Typed content: a length byte, then that many bytes.
        if (Pos == Len || InP[Pos] > Len - Pos - 1) return FlexSuite_ParseError;
        PutContent(InP + Pos + 1, InP[Pos], MarkerP->Type, Out);
        break;
    }
    return FlexSuite_Success;
}

} // namespace

FlexSuiteStatus ParseBMO(const uint8_t* InBufP, size_t InBufLen, void* OutBufP, size_t OutBufLen)
{
    return FlexSuiteDecode(FlexSuite_BMO, ContentFormat_Unknown, WalkBMO, InBufP, InBufLen, OutBufP,
                           OutBufLen);
}

size_t GetReqBMOBufSize(const uint8_t* InBufP, size_t InBufLen)
{
    return FlexSuiteMeasure(FlexSuite_BMO, ContentFormat_Unknown, WalkBMO, InBufP, InBufLen);
}
