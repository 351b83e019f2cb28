// A scripted ZerER server end for client tests.
#include "support/CScriptedServer.h"

#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"

#include <poll.h>

#include <cstring>

namespace QmTest {

// Plays the server over the single connection in m_Peer. AcceptLogin comes first, because it puts
// the accepted connection there for ReadFrame, Quiet and Send to use. ReadFrame gathers a frame in
// stages, each read sized by what the earlier bytes announced.
bool CScriptedServer::AcceptLogin(uint32_t MaxPend, TriEnv_I0* LoginP, int DeadlineMs)
{
    m_Peer = m_Listener.Accept(DeadlineMs);
    const Bytes Login = m_Peer.Read(sizeof(TriEnv_I0), DeadlineMs);
    if (Login.size() != sizeof(TriEnv_I0) || Login[0] != TriEnvKind_I0) return false;
    if (LoginP) {
        std::memcpy(LoginP, Login.data(), sizeof *LoginP);
        // Only the caller's copy is converted; the reply takes its tag from the raw bytes.
        LoginP->FromXdr();
    }
    return m_Peer.Send(
        EnvABytes(Login[1], Login[2], 0, 1, MaxPend, CTriPdu::NoSerN, CTriPdu::NoSerN));
}

std::optional<ParsedFrame> CScriptedServer::ReadFrame(int DeadlineMs)
{
    Bytes Frame = m_Peer.Read(1, DeadlineMs);
    if (Frame.size() != 1 || !TriIsPduEnv(Frame[0])) return std::nullopt;
    // The kind byte is already in Frame, hence one less. A short read leaves the decoder
    // incomplete.
    const Bytes Rest = m_Peer.Read(TriEnvSize(Frame[0]) - 1, DeadlineMs);
    Frame.insert(Frame.end(), Rest.begin(), Rest.end());
    CTriEnvDecoder Decoder;
    uint32_t Used = 0;
    if (Decoder.Feed(Frame.data(), uint32_t(Frame.size()), &Used) != CTriEnvDecoder::Complete)
        return std::nullopt;
    const TriRxPduHead Head = Decoder.PduHead();
    const uint64_t Tail = TriPad4(Head.BodyLen) + (Head.HasOda() ? TriPad4(Head.OdaLen) : 0);
    const Bytes Body = m_Peer.Read(size_t(Tail), DeadlineMs);
    if (Body.size() != Tail) return std::nullopt;
    Frame.insert(Frame.end(), Body.begin(), Body.end());
    return ParseFrame(Frame);
}

bool CScriptedServer::Quiet(int Ms)
{
    pollfd Poll{m_Peer.Fd(), POLLIN, 0};
    // Zero means the poll timed out. Data or a hangup makes it positive, so a closed connection is
    // not quiet.
    return m_Peer.Ok() && ::poll(&Poll, 1, Ms) == 0;
}

} // namespace QmTest
