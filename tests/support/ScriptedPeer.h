// Byte-level peers for transport tests: a raw socket playing server or client with exact bytes,
// and the wire images of the login envelopes and PDU frames.
#pragma once

#include "support/WireBytes.h"

#include <cstdint>
#include <string>
#include <vector>

class CTriPdu;

namespace QmTest {

// A connected raw socket, blocking, closed by the destructor.
class CRawPeer
{
public:
    CRawPeer() = default;
    explicit CRawPeer(int Fd) : m_Fd(Fd) {}
    ~CRawPeer();
    CRawPeer(CRawPeer&& Other) noexcept : m_Fd(Other.m_Fd) { Other.m_Fd = -1; }
    CRawPeer& operator=(CRawPeer&& Other) noexcept;

    // Connects to 127.0.0.1:Port; !Ok() on failure.
    static CRawPeer Connect(uint16_t Port);

    bool Ok() const { return m_Fd >= 0; }
    int Fd() const { return m_Fd; }
    bool Send(const Bytes& Data);
    // Exactly Len bytes, or fewer when the deadline passes or the peer closes.
    Bytes Read(size_t Len, int DeadlineMs = 10000);
    // True once the peer has closed (a read returns end of stream or an error) within the
    // deadline; bytes that arrive first are skipped.
    bool WaitClosed(int DeadlineMs = 10000);
    void Close();

private:
    int m_Fd = -1;
};

// A listening socket on 127.0.0.1 and an ephemeral port.
class CRawListener
{
public:
    CRawListener();
    ~CRawListener();
    CRawListener(const CRawListener&) = delete;
    CRawListener& operator=(const CRawListener&) = delete;

    uint16_t Port() const { return m_Port; }
    // The next connection, or !Ok() when none came within the deadline.
    CRawPeer Accept(int DeadlineMs = 10000);
    // Stops accepting; later connects are refused.
    void Close();

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

// Login envelopes as the wire carries them.
Bytes EnvI0Bytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, uint32_t MaxPend,
                 const std::string& Id, const std::string& Pw);
Bytes EnvI1Bytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, const std::string& Id,
                 const std::string& Pw, uint32_t SessionID, uint32_t MaxPend, uint32_t LastTx,
                 uint32_t LastRx);
Bytes EnvABytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, uint32_t SessionID, uint32_t MaxPend,
                uint32_t LastTx, uint32_t LastRx);
Bytes EnvRBytes(uint32_t Result);
// The frame of a PDU with the given serial number.
Bytes FrameOf(CTriPdu& Pdu, uint32_t SerN);

} // namespace QmTest
