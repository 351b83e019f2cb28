// The server end of one ZerER connection for client tests, driven with exact frames: it accepts
// one client on loopback, answers its login, then reads whole PDU frames from the client and
// sends the frames the test gives it.
#pragma once

#include "ZerER/TriEnvelopes.h"
#include "support/ScriptedPeer.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <optional>

class CTriPdu;

namespace QmTest {

class CScriptedServer
{
public:
    uint16_t Port() const { return m_Listener.Port(); }

    // Accepts one connection, reads its EnvI0 (into *LoginP when given) and answers with an EnvA
    // of the same tag announcing MaxPend, session 1 and no serial numbers yet. False when no
    // client logs in by the deadline.
    bool AcceptLogin(uint32_t MaxPend = 10, TriEnv_I0* LoginP = nullptr, int DeadlineMs = 10000);
    // The next PDU frame from the client; nothing when none is complete by the deadline, the
    // connection ends, or another envelope comes.
    std::optional<ParsedFrame> ReadFrame(int DeadlineMs = 10000);
    // True when the client sends nothing for Ms milliseconds.
    bool Quiet(int Ms);
    bool Send(const Bytes& Data) { return m_Peer.Send(Data); }
    // The PDU as the transport frames it, with serial number SerN.
    bool Send(CTriPdu& Pdu, uint32_t SerN) { return m_Peer.Send(FrameOf(Pdu, SerN)); }

private:
    CRawListener m_Listener;
    CRawPeer m_Peer;
};

} // namespace QmTest
