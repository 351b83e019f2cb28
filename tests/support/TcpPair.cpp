// Loopback TCP pairs and raw socket helpers.
#include "support/TcpPair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace QmTest {

// Makes loopback sockets and moves bytes through them for stream tests. A pair is built by
// listening on a port the kernel picks, connecting one socket to it and accepting the other, after
// which the listener is no longer needed. The reading helpers poll first and then receive without
// waiting, so a blocking socket cannot hold them past their time limit.
int ListenLoopback(uint16_t* PortP)
{
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return -1;
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so bind picks a free one and getsockname reads it back into Addr.
    socklen_t Len = sizeof Addr;
    if (::bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 || ::listen(Fd, 16) != 0 ||
        ::getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0) {
        ::close(Fd);
        return -1;
    }
    *PortP = ntohs(Addr.sin_port);
    return Fd;
}

int StartConnectLoopback(uint16_t Port)
{
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Fd < 0) return -1;
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(Port);
    ::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr);
    // The result of connect is not examined: on a non-blocking socket it normally reports a
    // connection in progress, and the outcome shows later, once the socket polls writable.
    return Fd;
}

CTcpPair::CTcpPair()
{
    uint16_t Port = 0;
    const int L = ListenLoopback(&Port);
    if (L < 0) return;
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(Port);
    m_A = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // One thread can do both steps, because the kernel completes the handshake into the listen
    // backlog before accept is called.
    if (m_A >= 0 && ::connect(m_A, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) == 0)
        m_B = ::accept4(L, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(L);
    // Keeps the rule that a pair has both ends or neither.
    if (m_B < 0 && m_A >= 0) {
        ::close(m_A);
        m_A = -1;
    }
}

CTcpPair::~CTcpPair()
{
    if (m_A >= 0) ::close(m_A);
    if (m_B >= 0) ::close(m_B);
}

int CTcpPair::TakeA()
{
    // Clearing the member stops the destructor from closing a descriptor that the caller now owns.
    const int Fd = m_A;
    m_A = -1;
    return Fd;
}

int CTcpPair::TakeB()
{
    const int Fd = m_B;
    m_B = -1;
    return Fd;
}

void ShrinkBuffers(int Fd, int Bytes)
{
    ::setsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &Bytes, sizeof Bytes);
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof Bytes);
}

namespace {

bool Ready(int Fd, short Events, int TimeoutMs)
{
    pollfd P{Fd, Events, 0};
    // An error or hang-up also counts as ready, so that the caller goes on to the socket call and
    // learns of it there instead of waiting.
    return ::poll(&P, 1, TimeoutMs) == 1 && (P.revents & (Events | POLLERR | POLLHUP));
}

} // namespace

bool Readable(int Fd)
{
    return Ready(Fd, POLLIN, 0);
}

bool Writable(int Fd)
{
    return Ready(Fd, POLLOUT, 0);
}

std::vector<uint8_t> ReadAvailable(int Fd, size_t Max)
{
    std::vector<uint8_t> Data;
    uint8_t Buf[16384];
    while (Data.size() < Max && Readable(Fd)) {
        // The request shrinks near the limit: with Max 20000 and 16384 bytes held, it asks for at
        // most 3616.
        const ssize_t Got = ::recv(Fd, Buf, std::min(sizeof Buf, Max - Data.size()), MSG_DONTWAIT);
        if (Got <= 0) break;
        Data.insert(Data.end(), Buf, Buf + Got);
    }
    return Data;
}

std::vector<uint8_t> ReadExactly(int Fd, size_t Len, int DeadlineMs)
{
    std::vector<uint8_t> Data(Len);
    size_t Have = 0;
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    while (Have < Len) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              End - std::chrono::steady_clock::now())
                              .count();
        if (Left <= 0 || !Ready(Fd, POLLIN, int(Left))) break;
        const ssize_t Got = ::recv(Fd, Data.data() + Have, Len - Have, MSG_DONTWAIT);
        // EAGAIN and EINTR are not failures; the loop polls again with whatever time is left.
        if (Got == 0 || (Got < 0 && errno != EAGAIN && errno != EINTR)) break;
        if (Got > 0) Have += size_t(Got);
    }
    // Cuts off the zero-filled tail that was never received, so the size tells the caller how much
    // came.
    Data.resize(Have);
    return Data;
}

bool WriteAll(int Fd, const void* DataP, size_t Len)
{
    const uint8_t* P = static_cast<const uint8_t*>(DataP);
    while (Len) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the test process. A send may take only part of the data, hence the loop.
        const ssize_t Sent = ::send(Fd, P, Len, MSG_NOSIGNAL);
        if (Sent < 0 && errno == EINTR) continue;
        if (Sent <= 0) return false;
        P += Sent;
        Len -= size_t(Sent);
    }
    return true;
}

} // namespace QmTest
