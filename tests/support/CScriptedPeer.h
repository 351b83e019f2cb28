// The server end of one ZerER connection, driven by a test with exact frames: it listens on
// loopback, accepts one client, answers its login, then reads the frames the client sends and
// writes the frames the test gives it.
#pragma once

#include "ZerER/TriEnvelopes.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <optional>

class CTriPdu;

namespace QmTest {

class CScriptedPeer
{
public:
    // Listens on 127.0.0.1 and an ephemeral port.
    CScriptedPeer();
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    bool Listening() const { return m_Listen >= 0; }
    uint16_t Port() const { return m_Port; }

    // Accepts one connection, reads its EnvI0 (into *LoginP when given) and answers with an EnvA
    // announcing MaxPend, session 1 and no serial numbers yet. False when no client logs in by
    // the deadline.
    bool AcceptLogin(uint32_t MaxPend = 10, TriEnv_I0* LoginP = nullptr, int DeadlineMs = 10000);
    // The next PDU frame from the client; nothing when none is complete by the deadline, the
    // connection ends, or a non-PDU envelope comes.
    std::optional<ParsedFrame> ReadFrame(int DeadlineMs = 10000);
    // True when the client sends nothing for Ms milliseconds.
    bool Quiet(int Ms);
    bool Send(const Bytes& Data);
    // The PDU as the transport frames it, with serial number SerN.
    bool Send(CTriPdu& Pdu, uint32_t SerN);
    // True once the client has closed the connection (or it failed), within the deadline.
    bool ClosedByClient(int DeadlineMs = 10000);
    void Close();

private:
    int m_Listen = -1;
    int m_Conn = -1;
    uint16_t m_Port = 0;
};

} // namespace QmTest
