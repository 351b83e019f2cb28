// Laying out a decoded FLEX suite message in the caller's buffer, or measuring it.
#include "CFlexSuiteOut.h"

// Claims space for each piece of a message through Take, which moves m_Used forward.
// FlexSuiteDecode and FlexSuiteMeasure run the same walk over this object, with and without a
// buffer. Once a piece does not fit, m_Full stays set and later claims return null, so a walk may
// carry on without checking.
CFlexSuiteOut::CFlexSuiteOut(void* BaseP, size_t Size, uint32_t Kind, uint32_t ContentType)
    : m_BaseP(static_cast<uint8_t*>(BaseP)), m_Size(Size)
{
    // Take aligns offsets, not addresses, so the base itself must be aligned. A null base passes
    // this test.
    m_Full = reinterpret_cast<uintptr_t>(BaseP) % alignof(_FlxSuiteDecodedMsg_) != 0;
    m_MsgP = static_cast<_FlxSuiteDecodedMsg_*>(
        Take(sizeof(_FlxSuiteDecodedMsg_), alignof(_FlxSuiteDecodedMsg_)));
    if (m_MsgP) *m_MsgP = {Kind, nullptr, nullptr, ContentType, nullptr, 0};
}

void* CFlexSuiteOut::Take(size_t Len, size_t Align)
{
    // Rounds up to a multiple of Align, which must be a power of two: 13 becomes 16 for an Align
    // of 8.
    const size_t Start = (m_Used + Align - 1) & ~(Align - 1);
    if (!m_BaseP) {
        m_Used = Start + Len;
        return nullptr;
    }
    // Start is compared first so that the subtraction cannot wrap.
    if (m_Full || Start > m_Size || Len > m_Size - Start) {
        m_Full = true;
        return nullptr;
    }
    m_Used = Start + Len;
    return m_BaseP + Start;
}

void CFlexSuiteOut::OpenAddress(uint32_t Type)
{
    // The node is followed by its empty text, in case the payload gives it none.
    auto* NodeP =
        static_cast<_AddressType_*>(Take(sizeof(_AddressType_) + 1, alignof(_AddressType_)));
    // Set even without a node, so that AddressOpen answers the same when measuring as when
    // writing.
    m_Open = true;
    if (!NodeP) return;
    char* EmptyP = reinterpret_cast<char*>(NodeP + 1);
    *EmptyP = '\0';
    *NodeP = {nullptr, Type, EmptyP};
    (m_LastP ? m_LastP->NextP : m_MsgP->ToAddrP) = NodeP;
    m_LastP = NodeP;
}

char* CFlexSuiteOut::AddressText(size_t Len)
{
    m_Open = false;
    char* TextP = static_cast<char*>(Take(Len + 1, 1));
    if (!TextP) return nullptr;
    TextP[Len] = '\0';
    // Needs an earlier OpenAddress. Had its node not fitted, m_Full would have made Take return
    // null above.
    m_LastP->TextP = TextP;
    return TextP;
}

uint8_t* CFlexSuiteOut::Content(size_t Len)
{
    // The header keeps a 32-bit length.
    if (Len > UINT32_MAX) m_Full = m_BaseP != nullptr;
    auto* DataP = static_cast<uint8_t*>(Take(Len + 1, 1));
    if (!DataP) return nullptr;
    DataP[Len] = 0;
    m_MsgP->ContentP = DataP;
    m_MsgP->ContentLen = static_cast<uint32_t>(Len);
    return DataP;
}

void CFlexSuiteOut::ContentType(uint32_t Type)
{
    if (m_MsgP) m_MsgP->ContentType = Type;
}

FlexSuiteStatus FlexSuiteDecode(uint32_t Kind, uint32_t ContentType, FlexSuiteWalk Walk,
                                const uint8_t* InP, size_t Len, void* OutBufP, size_t OutBufLen)
{
    if (!InP || Len == 0) return FlexSuite_ParseError;
    if (InP[0] != Kind) return FlexSuite_UnknownEncoding;
    // A null buffer must be refused here, since CFlexSuiteOut would take it as a request to
    // measure.
    if (!OutBufP) return FlexSuite_BufferTooSmall;
    CFlexSuiteOut Out(OutBufP, OutBufLen, Kind, ContentType);
    if (Out.Full()) return FlexSuite_BufferTooSmall;
    const FlexSuiteStatus Status = Walk(InP, Len, Out);
    // Running out of room outranks the walk's own status.
    return Out.Full() ? FlexSuite_BufferTooSmall : Status;
}

size_t FlexSuiteMeasure(uint32_t Kind, uint32_t ContentType, FlexSuiteWalk Walk, const uint8_t* InP,
                        size_t Len)
{
    if (!InP || Len == 0 || InP[0] != Kind) return 0;
    CFlexSuiteOut Out(nullptr, 0, Kind, ContentType);
    Walk(InP, Len, Out);
    return Out.Used();
}
