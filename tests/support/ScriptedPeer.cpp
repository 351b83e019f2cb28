// Byte-level peers.
#include "support/ScriptedPeer.h"

#include "ZerER/CTriPdu.h"
#include "support/TcpPair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace QmTest {

// Plays one end of a loopback connection with blocking sockets and builds the exact bytes that
// such an end exchanges. A connection comes from connecting out or from accepting on a listener,
// and its object is the sole owner of the descriptor, with -1 standing for no socket. Sending and
// reading check for that value first, so a failed connection shows up as false or empty data. In
// the envelope builders the order of the chained calls is the wire layout.
CRawPeer::~CRawPeer()
{
    Close();
}

CRawPeer& CRawPeer::operator=(CRawPeer&& Other) noexcept
{
    // Without the self check, a self-move would close its own socket. Resetting the source to -1
    // leaves one owner, so the descriptor is closed once.
    if (this != &Other) {
        Close();
        m_Fd = Other.m_Fd;
        Other.m_Fd = -1;
    }
    return *this;
}

CRawPeer CRawPeer::Connect(uint16_t Port)
{
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(Port);
    if (Fd >= 0 && ::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) == 0)
        return CRawPeer(Fd);
    // A refused connection still leaves an open descriptor behind, which has to be closed here.
    if (Fd >= 0) ::close(Fd);
    return CRawPeer();
}

bool CRawPeer::Send(const Bytes& Data)
{
    return Ok() && WriteAll(m_Fd, Data.data(), Data.size());
}

Bytes CRawPeer::Read(size_t Len, int DeadlineMs)
{
    return Ok() ? ReadExactly(m_Fd, Len, DeadlineMs) : Bytes();
}

bool CRawPeer::WaitClosed(int DeadlineMs)
{
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    uint8_t Buf[4096];
    while (Ok()) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              End - std::chrono::steady_clock::now())
                              .count();
        if (Left <= 0) return false;
        pollfd P{m_Fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above ends the
        // loop.
        if (::poll(&P, 1, int(Left)) != 1) continue;
        const ssize_t Got = ::recv(m_Fd, Buf, sizeof Buf, 0);
        // Zero is the end of the stream and a negative result an error such as a reset; both count
        // as closed. Received bytes are dropped.
        if (Got <= 0) return true;
    }
    return false;
}

void CRawPeer::Close()
{
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
}

CRawListener::CRawListener()
{
    m_Fd = ListenLoopback(&m_Port);
}

CRawListener::~CRawListener()
{
    Close();
}

CRawPeer CRawListener::Accept(int DeadlineMs)
{
    pollfd P{m_Fd, POLLIN, 0};
    if (m_Fd < 0 || ::poll(&P, 1, DeadlineMs) != 1) return CRawPeer();
    // If accept4 fails it returns -1, which makes the result a peer that is not Ok().
    return CRawPeer(::accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC));
}

void CRawListener::Close()
{
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
}

Bytes EnvI0Bytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, uint32_t MaxPend,
                 const std::string& Id, const std::string& Pw)
{
    return CWire()
        .U8(0xF1)
        .U8(Tag0)
        .U8(Tag1)
        .U8(0)
        .U32(Version)
        .U32(MaxPend)
        .Text(Id, 16)
        .Text(Pw, 16)
        .Data();
}

Bytes EnvI1Bytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, const std::string& Id,
                 const std::string& Pw, uint32_t SessionID, uint32_t MaxPend, uint32_t LastTx,
                 uint32_t LastRx)
{
    return CWire()
        .U8(0xF2)
        .U8(Tag0)
        .U8(Tag1)
        .U8(0)
        .U32(Version)
        .Text(Id, 16)
        .Text(Pw, 16)
        .U32(SessionID)
        .U32(MaxPend)
        .U32(LastTx)
        .U32(LastRx)
        .Data();
}

Bytes EnvABytes(uint8_t Tag0, uint8_t Tag1, uint32_t Version, uint32_t SessionID, uint32_t MaxPend,
                uint32_t LastTx, uint32_t LastRx)
{
    return CWire()
        .U8(0xF3)
        .U8(Tag0)
        .U8(Tag1)
        .U8(0)
        .U32(Version)
        .U32(SessionID)
        .U32(MaxPend)
        .U32(LastTx)
        .U32(LastRx)
        .Data();
}

Bytes EnvRBytes(uint32_t Result)
{
    // The result sits at offset 8, and the whole envelope is 1 + 3 + 4 + 4 + 4 + 240 = 256 bytes.
    return CWire().U8(0xF5).Zeros(3).U32(0).U32(Result).U32(0).Zeros(240).Data();
}

Bytes FrameOf(CTriPdu& Pdu, uint32_t SerN)
{
    // Set before encoding, because the frame carries the serial number; the caller's PDU keeps it
    // afterwards.
    Pdu.SerN(SerN);
    return PduWireBytes(Pdu);
}

} // namespace QmTest
