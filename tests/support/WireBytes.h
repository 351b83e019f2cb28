// Wire images for byte-level tests: a builder for expected bytes written field by field, the
// exact bytes the transport sends for a PDU, and the parse of a sent PDU frame.
#pragma once

#include "ZerER/TriFraming.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CTriPdu;

namespace QmTest {

using Bytes = std::vector<uint8_t>;

// Appends fields most significant byte first, as the wire carries them.
class CWire
{
public:
    CWire& U8(uint8_t Val);
    CWire& U16(uint16_t Val);
    CWire& U32(uint32_t Val);
    CWire& U64(uint64_t Val);
    // The text, then zeros up to FieldSize bytes (the text must be shorter than the field).
    CWire& Text(const std::string& Val, size_t FieldSize);
    CWire& Raw(const void* DataP, size_t Len);
    CWire& Raw(const Bytes& Data) { return Raw(Data.data(), Data.size()); }
    CWire& Zeros(size_t Len);
    // Zeros up to the next multiple of 4 of the whole image.
    CWire& Pad4();

    const Bytes& Data() const { return m_Data; }
    operator const Bytes&() const { return m_Data; }
    size_t Size() const { return m_Data.size(); }

private:
    Bytes m_Data;
};

// What the transport writes for the PDU: it is encoded (with a scratch pad), its envelope is
// written in front of the body, and envelope, padded body and padded out-of-line data are
// returned in sending order. The PDU is left as a transmission leaves it.
Bytes PduWireBytes(CTriPdu& Pdu);

// One PDU frame taken apart again: the envelope in host order and the unpadded body and
// out-of-line data. Nothing when the bytes do not start with a complete PDU frame.
struct ParsedFrame
{
    TriRxPduHead Head;
    Bytes Body;
    Bytes Oda;
    size_t FrameLen; // bytes of the frame, padding included
};
std::optional<ParsedFrame> ParseFrame(const Bytes& Data);

// Byte-for-byte comparison that reports the first difference and both images in hex.
testing::AssertionResult SameBytes(const Bytes& Actual, const Bytes& Expected);
std::string Hex(const Bytes& Data);
// "4110000A": a result code as tests write it.
std::string Hex(uint32_t Code);

} // namespace QmTest
