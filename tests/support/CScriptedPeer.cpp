// A scripted ZerER server end for client tests.
#include "support/CScriptedPeer.h"

#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"
#include "support/TcpPair.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace QmTest {

// Plays the server for one client at a time over a loopback socket. A test calls AcceptLogin
// first, since the frame calls work on the connection it makes; a further AcceptLogin closes that
// connection and takes the next client on the same port.
CScriptedPeer::CScriptedPeer()
{
    m_Listen = ListenLoopback(&m_Port);
}

CScriptedPeer::~CScriptedPeer()
{
    Close();
    if (m_Listen >= 0) ::close(m_Listen);
}

void CScriptedPeer::Close()
{
    if (m_Conn >= 0) ::close(m_Conn);
    m_Conn = -1;
}

bool CScriptedPeer::AcceptLogin(uint32_t MaxPend, TriEnv_I0* LoginP, int DeadlineMs)
{
    pollfd Poll{m_Listen, POLLIN, 0};
    if (m_Listen < 0 || ::poll(&Poll, 1, DeadlineMs) != 1) return false;
    Close();
    m_Conn = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_Conn < 0) return false;
    const Bytes Login = ReadExactly(m_Conn, sizeof(TriEnv_I0), DeadlineMs);
    if (Login.size() != sizeof(TriEnv_I0) || Login[0] != TriEnvKind_I0) return false;
    if (LoginP) {
        std::memcpy(LoginP, Login.data(), sizeof *LoginP);
        LoginP->FromXdr();
    }
    TriEnv_A Accept;
    // The client's tag, the two bytes after the kind, is copied into the answer from the login as
    // received, not from the converted *LoginP.
    std::memcpy(Accept.Tag, Login.data() + 1, 2);
    Accept.Version = 0;
    Accept.SessionId = 1;
    Accept.MaxPend = MaxPend;
    Accept.LastTxSerN = CTriPdu::NoSerN;
    Accept.LastRxSerN = CTriPdu::NoSerN;
    Accept.ToXdr();
    return WriteAll(m_Conn, &Accept, sizeof Accept);
}

std::optional<ParsedFrame> CScriptedPeer::ReadFrame(int DeadlineMs)
{
    if (m_Conn < 0) return std::nullopt;
    Bytes Frame = ReadExactly(m_Conn, 1, DeadlineMs);
    // The first byte tells the envelope's size, and the complete envelope tells the body's, so a
    // frame takes three reads, each given DeadlineMs.
    const uint32_t EnvSize = Frame.size() == 1 ? TriEnvSize(Frame[0]) : 0;
    if (EnvSize == 0 || !TriIsPduEnv(Frame[0])) return std::nullopt;
    const Bytes Rest = ReadExactly(m_Conn, EnvSize - 1, DeadlineMs);
    Frame.insert(Frame.end(), Rest.begin(), Rest.end());
    CTriEnvDecoder Decoder;
    uint32_t Used = 0;
    if (Decoder.Feed(Frame.data(), uint32_t(Frame.size()), &Used) != CTriEnvDecoder::Complete)
        return std::nullopt;
    const TriRxPduHead Head = Decoder.PduHead();
    // Lengths are rounded up with TriPad4 because the padding is on the wire too; leaving it
    // unread would put the next frame out of step.
    const uint64_t Tail = TriPad4(Head.BodyLen) + (Head.HasOda() ? TriPad4(Head.OdaLen) : 0);
    const Bytes Body = ReadExactly(m_Conn, size_t(Tail), DeadlineMs);
    if (Body.size() != Tail) return std::nullopt;
    Frame.insert(Frame.end(), Body.begin(), Body.end());
    return ParseFrame(Frame);
}

bool CScriptedPeer::Quiet(int Ms)
{
    pollfd Poll{m_Conn, POLLIN, 0};
    // A connection closed by the client is readable, so it doesn't count as quiet.
    return m_Conn >= 0 && ::poll(&Poll, 1, Ms) == 0;
}

bool CScriptedPeer::Send(const Bytes& Data)
{
    return m_Conn >= 0 && WriteAll(m_Conn, Data.data(), Data.size());
}

bool CScriptedPeer::Send(CTriPdu& Pdu, uint32_t SerN)
{
    Pdu.SerN(SerN);
    return Send(PduWireBytes(Pdu));
}

bool CScriptedPeer::ClosedByClient(int DeadlineMs)
{
    if (m_Conn < 0) return true;
    pollfd Poll{m_Conn, POLLIN, 0};
    if (::poll(&Poll, 1, DeadlineMs) != 1) return false;
    uint8_t Byte;
    // Peeking leaves a waiting byte for ReadFrame. Unread data gives false even if the client has
    // closed since, so read its frames first.
    return ::recv(m_Conn, &Byte, 1, MSG_PEEK) <= 0;
}

} // namespace QmTest
