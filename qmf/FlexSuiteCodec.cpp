// Decoding of FLEX suite payloads by their first byte.
#include "Qmf/FlexSuiteCodec.h"

#include <algorithm>

namespace {

// DecodeFlexSuiteMsg asks for more than the header and more than the input.
size_t DecodeFloor(size_t InBufLen)
{
    return std::max(sizeof(_FlxSuiteDecodedMsg_), InBufLen) + 1;
}

} // namespace

// Takes the larger of the parser's own measure and the decode floor, so a buffer of this size also
// passes the size check in DecodeFlexSuiteMsg. Empty or null input gives 0.
size_t GetRequiredBufSize(const uint8_t* InBufP, size_t InBufLen)
{
    if (!InBufP || InBufLen == 0) return 0;
    switch (InBufP[0]) {
    case FlexSuite_UAR:
        return std::max(GetReqUARBufSize(InBufP, InBufLen), DecodeFloor(InBufLen));
    case FlexSuite_BMO:
        return std::max(GetReqBMOBufSize(InBufP, InBufLen), DecodeFloor(InBufLen));
    case FlexSuite_SPL:
        return 6;
    default:
        return 2;
    }
}

// The kind is judged before the output size, so encrypted and unknown payloads report their own
// status whatever buffer is passed. UAR and BMO reach their parsers only with room for at least
// one byte more than the input and the header.
FlexSuiteStatus DecodeFlexSuiteMsg(const uint8_t* InBufP, size_t InBufLen, void* OutBufP,
                                   size_t OutBufLen)
{
    if (!InBufP || InBufLen == 0) return FlexSuite_ParseError;
    const uint8_t Kind = InBufP[0];
    if (Kind == FlexSuite_SPL) return FlexSuite_Encrypted;
    if (Kind != FlexSuite_UAR && Kind != FlexSuite_BMO) return FlexSuite_UnknownEncoding;
    if (OutBufLen < DecodeFloor(InBufLen)) return FlexSuite_BufferTooSmall;
    return Kind == FlexSuite_UAR ? ParseUAR(InBufP, InBufLen, OutBufP, OutBufLen)
                                 : ParseBMO(InBufP, InBufLen, OutBufP, OutBufLen);
}

FlexSuiteStatus EncodeFlexSuiteMsg(const _FlxSuiteDecodedMsg_* MsgP, void*, size_t)
{
    return MsgP && MsgP->Kind == FlexSuite_SPL ? FlexSuite_Encrypted : FlexSuite_NotSupported;
}
