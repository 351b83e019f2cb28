// Reassembles the envelope at the head of each stream frame from the bytes a connection reads,
// without touching a socket: the kind byte gives the size, the rest is collected and converted
// to host order on request.
#pragma once

#include "ZerER/TriEnvelopes.h"
#include "ZerER/TriFraming.h"

#include <cstdint>

// Use: read up to Wanted() bytes into WriteP() and report them with Advance, or hand over any
// buffer with Feed. After Complete, the accessor of the envelope's kind gives it in host order;
// Reset starts on the next frame. After Improper nothing more is accepted until Reset.
class CTriEnvDecoder
{
public:
    enum Result
    {
        NeedMore,
        Complete,
        Improper, // the kind byte names no stream envelope; Kind() gives it
    };

    void Reset();

    uint8_t* WriteP() { return m_Buf + m_Have; }
    // 1 while waiting for the kind byte, then the rest of the envelope; 0 once complete or
    // improper.
    uint32_t Wanted() const;
    // Count bytes (at most Wanted()) were placed at WriteP().
    Result Advance(uint32_t Count);
    // Takes bytes from DataP up to the end of the envelope; *UsedP tells how many it took.
    Result Feed(const uint8_t* DataP, uint32_t Len, uint32_t* UsedP);

    Result State() const { return m_State; }
    uint8_t Kind() const { return m_Buf[0]; }
    uint32_t Size() const { return m_Size; }
    bool IsPdu() const;

    // In host order; each may be called only after Complete with an envelope of its kind. Text
    // fields come back terminated within their size whatever the peer sent.
    TriEnv_I0 EnvI0() const;
    TriEnv_I1 EnvI1() const;
    TriEnv_A EnvA() const;
    TriEnv_R EnvR() const;
    // Any of the four PDU envelopes.
    TriRxPduHead PduHead() const;

private:
    template <typename Env> Env Get() const;
    template <typename Env> TriRxPduHead GetPduHead() const;

    alignas(8) uint8_t m_Buf[TriEnvMaxSize] = {};
    uint32_t m_Have = 0;
    uint32_t m_Size = 0; // 0 until the kind byte is known
    Result m_State = NeedMore;
};

// The head of a multicast datagram, looked at without consuming it: true when Len covers an EnvM
// and the kind byte is EnvM's; *EnvP is then in host order.
bool TriPeekMc(const uint8_t* DataP, uint32_t Len, TriEnv_M* EnvP);
// The length a datagram with this head must have: envelope plus padded body.
uint32_t TriMcDatagramLen(const TriEnv_M& Env);
