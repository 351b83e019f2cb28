// Wire images for byte-level tests.
#include "support/WireBytes.h"

#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriPdu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace QmTest {

// Builds expected byte images and takes sent ones apart so that tests can compare them. The wider
// integer writers split their value and pass the halves down to the one-byte writer, high half
// first; each call returns the builder, so calls chain. A PDU is encoded and copied into one
// contiguous image, which can be parsed back into its parts or compared with a built one.
CWire& CWire::U8(uint8_t Val)
{
    m_Data.push_back(Val);
    return *this;
}

CWire& CWire::U16(uint16_t Val)
{
    return U8(uint8_t(Val >> 8)).U8(uint8_t(Val));
}

CWire& CWire::U32(uint32_t Val)
{
    return U16(uint16_t(Val >> 16)).U16(uint16_t(Val));
}

CWire& CWire::U64(uint64_t Val)
{
    return U32(uint32_t(Val >> 32)).U32(uint32_t(Val));
}

CWire& CWire::Text(const std::string& Val, size_t FieldSize)
{
    // A failed expectation does not end the test, so the min calls below still keep a long text
    // inside its field. "ab" in a field of 4 gives 61 62 00 00.
    EXPECT_LT(Val.size(), FieldSize) << "text does not fit its field";
    Raw(Val.data(), std::min(Val.size(), FieldSize));
    return Zeros(FieldSize - std::min(Val.size(), FieldSize));
}

CWire& CWire::Raw(const void* DataP, size_t Len)
{
    const uint8_t* BytesP = static_cast<const uint8_t*>(DataP);
    m_Data.insert(m_Data.end(), BytesP, BytesP + Len);
    return *this;
}

CWire& CWire::Zeros(size_t Len)
{
    m_Data.insert(m_Data.end(), Len, 0);
    return *this;
}

CWire& CWire::Pad4()
{
    // The outer % 4 turns a full 4 into 0: an image of 5 bytes gets 3 zeros, one of 8 gets none.
    return Zeros((4 - m_Data.size() % 4) % 4);
}

Bytes PduWireBytes(CTriPdu& Pdu)
{
    static uint8_t ScratchPad[65536];
    const TriTxFrame Frame = TriEncodeTx(Pdu, ScratchPad, sizeof ScratchPad);
    Bytes Data(Frame.Head.DataP, Frame.Head.DataP + Frame.Head.Len);
    if (Frame.Oda.DataP) Data.insert(Data.end(), Frame.Oda.DataP, Frame.Oda.DataP + Frame.Oda.Len);
    // The padding after the out-of-line data comes from the encoder as a count, not as bytes.
    Data.insert(Data.end(), Frame.OdaZeros, 0);
    return Data;
}

std::optional<ParsedFrame> ParseFrame(const Bytes& Data)
{
    CTriEnvDecoder Decoder;
    uint32_t Used = 0;
    if (Decoder.Feed(Data.data(), uint32_t(Data.size()), &Used) != CTriEnvDecoder::Complete ||
        !Decoder.IsPdu())
        return std::nullopt;
    ParsedFrame Frame{Decoder.PduHead(), {}, {}, Used};
    // Until the whole frame is measured, FrameLen holds only the length of the envelope.
    const uint64_t BodyEnd = Frame.FrameLen + Frame.Head.BodyLen;
    const uint64_t OdaAt = Frame.FrameLen + TriPad4(Frame.Head.BodyLen);
    const uint64_t OdaEnd = OdaAt + Frame.Head.OdaLen;
    const uint64_t End = Frame.Head.HasOda() ? OdaAt + TriPad4(Frame.Head.OdaLen) : OdaAt;
    // This must precede the copies, as the ends are computed from lengths found in the data. Bytes
    // after the frame are accepted.
    if (End > Data.size()) return std::nullopt;
    Frame.Body.assign(Data.begin() + Frame.FrameLen, Data.begin() + BodyEnd);
    if (Frame.Head.HasOda()) Frame.Oda.assign(Data.begin() + OdaAt, Data.begin() + OdaEnd);
    Frame.FrameLen = End;
    return Frame;
}

std::string Hex(const Bytes& Data)
{
    std::string Text;
    char Byte[4];
    for (size_t i = 0; i < Data.size(); ++i) {
        std::snprintf(Byte, sizeof Byte, "%02x", Data[i]);
        if (i) Text += (i % 16 == 0) ? '\n' : ' ';
        Text += Byte;
    }
    return Text;
}

testing::AssertionResult SameBytes(const Bytes& Actual, const Bytes& Expected)
{
    if (Actual == Expected) return testing::AssertionSuccess();
    size_t At = 0;
    // If one image is the start of the other, At stops at the shorter size: 2 for 01 02 against 01
    // 02 03.
    while (At < Actual.size() && At < Expected.size() && Actual[At] == Expected[At])
        ++At;
    return testing::AssertionFailure()
           << "first difference at byte " << At << " (sizes " << Actual.size() << " and "
           << Expected.size() << ")\nactual:\n"
           << Hex(Actual) << "\nexpected:\n"
           << Hex(Expected);
}

std::string Hex(uint32_t Code)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08X", Code);
    return Text;
}

} // namespace QmTest
