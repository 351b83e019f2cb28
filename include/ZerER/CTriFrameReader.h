// Cuts the bytes a connection reads into frames, without a socket: envelopes are assembled, and
// the body and out-of-line data of each PDU go into the PDU its receiver supplies (what does
// not fit is dropped).
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"

#include <cstdint>

class CTriFrameReader
{
public:
    // Where the frames go. Each call returning false (or null) stops the reading: the
    // connection failed and nothing more is taken.
    class CSink
    {
    public:
        // A complete envelope that is not a PDU envelope.
        virtual bool OnEnvelope(const CTriEnvDecoder& Env) = 0;
        // A PDU envelope: the PDU to receive into, able to take out-of-line data when the
        // envelope announces some.
        virtual TQmfRef<CTriPdu> OnPduHead(const TriRxPduHead& Head) = 0;
        // The PDU is complete.
        virtual bool OnPdu(TQmfRef<CTriPdu> PduP) = 0;
        // A first byte that names no stream envelope.
        virtual void OnImproper(uint8_t Kind) = 0;

    protected:
        CSink() = default;
        CSink(const CSink&) = default;
        CSink& operator=(const CSink&) = default;
        ~CSink() = default;
    };

    // What is being read, as the connection handler's read states count it: 3 the kind byte,
    // 4 to 11 the rest of an envelope (by kind), 12 a PDU body, 13 out-of-line data.
    enum State : uint32_t
    {
        Kind = 3,
        Body = 12,
        Oda = 13,
    };

    // False once the sink stopped the reading; the bytes after that point are not taken.
    bool Feed(const uint8_t* DataP, uint32_t Len, CSink& Sink);

    // Where the next bytes belong when they land in the PDU being received (its body or
    // out-of-line data) and how many of them at most, so that a caller can read them straight
    // there and count them with Filled. Len 0 when the next bytes are not for a PDU's buffer.
    // Out-of-line data whose memory is used up is grown first (CTriOda::Grow); data that cannot
    // grow is dropped, and its PDU arrives without it, marked truncated.
    struct Place
    {
        uint8_t* DataP;
        uint32_t Len;
    };
    Place NextPlace();
    // Len bytes (at most NextPlace().Len) were written at NextPlace(); as Feed.
    bool Filled(uint32_t Len, CSink& Sink);
    void Reset();
    uint32_t ReadState() const;

private:
    bool StartPdu(CSink& Sink);
    // Len more bytes of the block being read have been taken.
    bool Took(uint32_t Len, CSink& Sink);
    bool Complete(CSink& Sink);
    // Bytes that may be written at the current place without growing anything.
    uint32_t Writable() const;
    void GrowIfFull();

    CTriEnvDecoder m_Env;
    TQmfRef<CTriPdu> m_PduP;
    uint32_t m_State = Kind;
    uint32_t m_Expected = 0; // padded length of the block being read
    uint32_t m_Into = 0;     // of it, the bytes that land in the PDU
    uint32_t m_Received = 0;
    uint32_t m_OdaExpected = 0;
    uint32_t m_OdaInto = 0;
};
