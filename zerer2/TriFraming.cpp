// Envelope choice and writing for outgoing PDUs, and the split of incoming blocks.
#include "ZerER/TriFraming.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriEnvelopes.h"

#include <algorithm>
#include <cstring>

// Builds the envelopes of outgoing PDUs and computes how incoming blocks split between buffer and
// discard. TriEncodeTx encodes the body, then TriFrameTx picks the envelope kind, writes it
// directly in front of the body and returns blocks ready for a gathered write. The body's buffer
// must therefore keep TriEnvReserve bytes free ahead of it. TriFrameMc does the same with the
// multicast envelope. These zeros fill up an ODA block whose own buffer ends before the padding
// does.
const uint8_t TriPadZeros[3] = {};

uint32_t TriEnvSize(uint8_t Kind)
{
    switch (Kind) {
    case TriEnvKind_P:
        return sizeof(TriEnv_P);
    case TriEnvKind_I0:
        return sizeof(TriEnv_I0);
    case TriEnvKind_I1:
        return sizeof(TriEnv_I1);
    case TriEnvKind_A:
        return sizeof(TriEnv_A);
    case TriEnvKind_PA:
        return sizeof(TriEnv_PA);
    case TriEnvKind_R:
        return sizeof(TriEnv_R);
    case TriEnvKind_PS:
        return sizeof(TriEnv_PS);
    case TriEnvKind_PAS:
        return sizeof(TriEnv_PAS);
    // No envelope has size 0, so 0 marks an unknown kind.
    default:
        return 0;
    }
}

bool TriIsPduEnv(uint8_t Kind)
{
    return Kind == TriEnvKind_P || Kind == TriEnvKind_PA || Kind == TriEnvKind_PS ||
           Kind == TriEnvKind_PAS;
}

// The kinds without a source tag are chosen only when the tag is 0 and the PDU allows leaving it
// out. A PDU with tag 0 that does not allow it still carries the tag.
uint8_t TriTxEnvKind(const CTriPdu& Pdu)
{
    const bool Short = Pdu.SrcTag() == 0 && Pdu.AllowNS();
    if (Pdu.OdaP()) return Short ? TriEnvKind_PA : TriEnvKind_PAS;
    return Short ? TriEnvKind_P : TriEnvKind_PS;
}

namespace {

TriEnvPduHead HeadOf(const CTriPdu& Pdu, uint8_t Kind)
{
    TriEnvPduHead Head;
    Head.Kind = Kind;
    Head.PduInfo = Pdu.PduInfo();
    Head.PduID = static_cast<uint16_t>(Pdu.PduID());
    Head.BodyLen = static_cast<uint16_t>(Pdu.EncSize());
    Head.Deadline = Pdu.Deadline();
    Head.SerN = Pdu.SerN();
    return Head;
}

// Converts Env to wire order and copies it into the bytes in front of the body.
template <typename Env> uint32_t Place(Env E, uint8_t* BodyP)
{
    static_assert(sizeof(Env) <= TriEnvReserve);
    // E is a copy, so converting it in place leaves the caller's envelope in host order.
    E.ToXdr();
    std::memcpy(BodyP - sizeof E, &E, sizeof E);
    return sizeof E;
}

template <typename Env> uint32_t WriteEnvelope(const CTriPdu& Pdu, uint8_t* BodyP)
{
    Env E;
    E.Head = HeadOf(Pdu, Env::KindByte);
    // OdaP is not null here, because TriTxEnvKind picks an ODA kind only when the PDU has one. The
    // length sent is the unpadded one.
    if constexpr (Env::CarriesOda) E.OdaLen = Pdu.OdaP()->Used();
    E.DstTag = Pdu.DstTag();
    if constexpr (Env::CarriesSrcTag) E.SrcTag = Pdu.SrcTag();
    return Place(E, BodyP);
}

uint32_t WriteEnvelope(const CTriPdu& Pdu, uint8_t* BodyP)
{
    switch (TriTxEnvKind(Pdu)) {
    case TriEnvKind_P:
        return WriteEnvelope<TriEnv_P>(Pdu, BodyP);
    case TriEnvKind_PA:
        return WriteEnvelope<TriEnv_PA>(Pdu, BodyP);
    case TriEnvKind_PS:
        return WriteEnvelope<TriEnv_PS>(Pdu, BodyP);
    // TriTxEnvKind returns just four kinds, so only PAS is left.
    default:
        return WriteEnvelope<TriEnv_PAS>(Pdu, BodyP);
    }
}

} // namespace

TriTxFrame TriFrameTx(CTriPdu& Pdu)
{
    // The envelope carries the body length in 16 bits; a longer body would desynchronise the
    // stream.
    QMF_ASSERT(Pdu.EncSize() <= 0xFFFF);
    uint8_t* BodyP = Pdu.EncDataP();
    const uint32_t EnvSize = WriteEnvelope(Pdu, BodyP);
    TriTxFrame Frame{};
    // Envelope and body are contiguous and go out as one block. Its padding is taken from the
    // bytes behind the body, so the buffer must extend that far.
    Frame.Head = {BodyP - EnvSize, static_cast<uint32_t>(TriPad4(EnvSize + Pdu.EncSize()))};
    if (const CTriOda* OdaP = Pdu.OdaP()) {
        // Padding comes from the ODA's own buffer as far as Size reaches, and the rest from
        // TriPadZeros. With Used 5 and Size 6 the padded length is 8: the block gets 6 bytes and
        // OdaZeros is 2. With Size 8 the block gets all 8.
        const uint32_t Padded = static_cast<uint32_t>(
            std::min<uint64_t>(TriPad4(OdaP->Used()), std::max(OdaP->Used(), OdaP->Size())));
        Frame.Oda = {OdaP->DataP(), Padded};
        Frame.OdaZeros = static_cast<uint32_t>(TriPad4(OdaP->Used()) - Padded);
    }
    return Frame;
}

TriTxFrame TriEncodeTx(CTriPdu& Pdu, void* SPadP, uint32_t SPadLen)
{
    // Encode is called outside the assertion so that it runs even where assertions are compiled
    // out. Framing must follow it, since the envelope records the encoded size.
    const bool Encoded = Pdu.Encode(SPadP, SPadLen);
    QMF_ASSERT(Encoded);
    return TriFrameTx(Pdu);
}

TriTxBlock TriFrameMc(CTriPdu& Pdu, const uint8_t (&Tag)[2])
{
    QMF_ASSERT(Pdu.EncSize() <= 0xFFFF);
    // This envelope carries only the tag, the PDU id and the body length, so deadline, serial
    // number and ODA do not travel with a multicast PDU.
    TriEnv_M E;
    E.Tag[0] = Tag[0];
    E.Tag[1] = Tag[1];
    E.PduID = static_cast<uint16_t>(Pdu.PduID());
    E.BodyLen = static_cast<uint16_t>(Pdu.EncSize());
    uint8_t* BodyP = Pdu.EncDataP();
    const uint32_t EnvSize = Place(E, BodyP);
    return {BodyP - EnvSize, static_cast<uint32_t>(TriPad4(EnvSize + Pdu.EncSize()))};
}

bool TriRxPduHead::HasOda() const
{
    return Kind == TriEnvKind_PA || Kind == TriEnvKind_PAS;
}

bool TriRxPduHead::HasSrcTag() const
{
    return Kind == TriEnvKind_PS || Kind == TriEnvKind_PAS;
}

void TriRxPduHead::ApplyTo(CTriPdu& Pdu) const
{
    Pdu.PduInfo(PduInfo);
    Pdu.Deadline(Deadline);
    Pdu.SerN(SerN);
    Pdu.DstTag(DstTag);
    // Without a source tag in the envelope the PDU keeps the one it has.
    if (HasSrcTag()) Pdu.SrcTag(SrcTag);
}

TriRxSplit TriSplitRx(uint64_t Len, uint32_t Capacity)
{
    TriRxSplit Split;
    // The padding counts as part of the block. With Len 10 and Capacity 8, Total is 12, Into 8 and
    // Drop 4; the dropped bytes must still be read off the stream, or the next envelope would be
    // looked for in the wrong place.
    Split.Total = TriPad4(Len);
    Split.Into = static_cast<uint32_t>(std::min<uint64_t>(Split.Total, Capacity));
    Split.Drop = Split.Total - Split.Into;
    return Split;
}
