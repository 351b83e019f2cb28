// Readiness-driven TLS handshakes and SSL contexts for tests.
#include "support/TlsDrive.h"

#include <openssl/ssl.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>

namespace QmTest {

namespace {

// Every wait other than Write, None included, polls for input. WaitReady deals with None before it
// gets here.
short EventsOf(TriIoWait Wait)
{
    return Wait == TriIoWait::Write ? POLLOUT : POLLIN;
}

// The references point into the HandshakeOutcome that DriveHandshakes returns, so a step updates
// the result directly and nothing is copied back at the end.
struct Side
{
    CTriSock& Sock;
    TriHandshake& State;
    HandshakeWaits& Waits;

    void Step()
    {
        State = Sock.Handshake();
        // Only a step that leaves the handshake unfinished counts as a wait: two steps that want
        // input and a third that completes give Reads = 2.
        if (State != TriHandshake::InProgress) return;
        if (Sock.Wants() == TriIoWait::Write)
            ++Waits.Writes;
        else
            ++Waits.Reads;
    }
    bool Active() const { return State == TriHandshake::InProgress; }
};

} // namespace

HandshakeOutcome DriveHandshakes(CTriSock& Client, CTriSock& Server, int DeadlineMs)
{
    HandshakeOutcome Out;
    Side Sides[2] = {{Client, Out.Client, Out.ClientWaits}, {Server, Out.Server, Out.ServerWaits}};
    // Both sides take one step without polling. This starts the handshake and gives Wants()
    // something to report for the first poll.
    for (Side& S : Sides)
        S.Step();
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    auto Failed = [&] {
        return Out.Client == TriHandshake::Failed || Out.Server == TriHandshake::Failed;
    };
    while ((Sides[0].Active() || Sides[1].Active()) && !Failed() &&
           std::chrono::steady_clock::now() < End) {
        pollfd Fds[2];
        Side* Polled[2];
        nfds_t N = 0;
        for (Side& S : Sides) {
            // A finished side is left out of the poll set. With the client done and the server
            // active, N ends as 1 and Polled[0] is the server, so Fds and Polled keep matching
            // indices.
            if (!S.Active()) continue;
            Fds[N] = {S.Sock.GetHandle(), EventsOf(S.Sock.Wants()), 0};
            Polled[N++] = &S;
        }
        // Short waits of 50 ms let the loop look at the deadline again. A time-out and an
        // interrupted poll both just go round once more.
        if (::poll(Fds, N, 50) <= 0) continue;
        // poll also reports errors and hang-ups that were not asked for. Those lead to a step too,
        // so Handshake() gets to see them.
        for (nfds_t i = 0; i < N; ++i)
            if (Fds[i].revents) Polled[i]->Step();
    }
    return Out;
}

TriHandshake FinishHandshake(CTriSock& Sock, int DeadlineMs)
{
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    // The first step comes before the deadline is looked at, so even a DeadlineMs of 0 makes one
    // attempt.
    TriHandshake State = Sock.Handshake();
    while (State == TriHandshake::InProgress && std::chrono::steady_clock::now() < End) {
        if (WaitReady(Sock.GetHandle(), Sock.Wants(), 50)) State = Sock.Handshake();
    }
    return State;
}

bool WaitReady(ACE_HANDLE Handle, TriIoWait Wait, int DeadlineMs)
{
    if (Wait == TriIoWait::None) return true;
    pollfd P{Handle, EventsOf(Wait), 0};
    // An error or hang-up on the socket also counts as ready, while a failed poll gives false just
    // like a time-out.
    return ::poll(&P, 1, DeadlineMs) == 1;
}

std::unique_ptr<ACE_SSL_Context> TlsContext(const std::string& CertFile, const std::string& KeyFile)
{
    auto CtxP = std::make_unique<ACE_SSL_Context>();
    CtxP->set_mode(ACE_SSL_Context::SSLv23);
    // The certificate goes in before the key because OpenSSL then checks the key against it, so a
    // mismatched pair throws here. With an empty CertFile, KeyFile is not looked at.
    if (!CertFile.empty() &&
        (SSL_CTX_use_certificate_file(CtxP->context(), CertFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
         SSL_CTX_use_PrivateKey_file(CtxP->context(), KeyFile.c_str(), SSL_FILETYPE_PEM) != 1))
        throw std::runtime_error("cannot load " + CertFile);
    return CtxP;
}

} // namespace QmTest
