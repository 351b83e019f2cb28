// The pieces of PDU framing: padded lengths, the envelope a PDU goes out in, writing it in front
// of the encoded body, and the uniform view of a received PDU envelope.
#pragma once

#include <cstdint>

class CTriPdu;

// Body and out-of-line data travel padded to a multiple of 4; lengths on the wire are unpadded.
// 64-bit so that a peer's 32-bit length cannot wrap.
constexpr uint64_t TriPad4(uint64_t Len)
{
    return (Len + 3) & ~uint64_t(3);
}

// Envelope size for a stream frame whose first byte is Kind; 0 when Kind is improper on a
// stream (which includes EnvM's kind byte).
uint32_t TriEnvSize(uint8_t Kind);
bool TriIsPduEnv(uint8_t Kind);

// EnvP or EnvPA (with out-of-line data) only for a PDU without source tag that allows the short
// form; otherwise EnvPS or EnvPAS.
uint8_t TriTxEnvKind(const CTriPdu& Pdu);

struct TriTxBlock
{
    const uint8_t* DataP;
    uint32_t Len;
};

// What goes out for one PDU: envelope and body as one block padded to 4, then the out-of-line
// data padded to 4. When the data's capacity ends before its padding, OdaZeros zero bytes
// (from TriPadZeros) are sent after Oda.
struct TriTxFrame
{
    TriTxBlock Head;
    TriTxBlock Oda;
    uint32_t OdaZeros;
};
extern const uint8_t TriPadZeros[3];

// Writes the envelope, in wire order, into the bytes in front of the PDU's encoded body.
TriTxFrame TriFrameTx(CTriPdu& Pdu);
// Encodes the PDU with the scratch pad (a refusal is a programming error) and frames it.
TriTxFrame TriEncodeTx(CTriPdu& Pdu, void* SPadP, uint32_t SPadLen);
// Writes an EnvM with the protocol tag in front of an encoded event's body; the datagram is the
// returned block.
TriTxBlock TriFrameMc(CTriPdu& Pdu, const uint8_t (&Tag)[2]);

// Any of the four PDU envelopes, in host order.
struct TriRxPduHead
{
    uint8_t Kind;
    uint8_t PduInfo;
    uint16_t PduID;
    uint16_t BodyLen;
    uint32_t Deadline;
    uint32_t SerN;
    uint32_t OdaLen; // 0 for EnvP and EnvPS
    uint32_t DstTag;
    uint32_t SrcTag; // 0 for EnvP and EnvPA

    bool HasOda() const;
    bool HasSrcTag() const;
    // Sets PduInfo, deadline, serial number, destination tag and, for the S kinds, source tag.
    void ApplyTo(CTriPdu& Pdu) const;
};

// How a padded block of announced length Len is read into a buffer of Capacity bytes: Into
// bytes into the buffer, the remaining Drop bytes into the scratch buffer.
struct TriRxSplit
{
    uint64_t Total;
    uint32_t Into;
    uint64_t Drop;
};
TriRxSplit TriSplitRx(uint64_t Len, uint32_t Capacity);
