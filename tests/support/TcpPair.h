// Connected TCP socket pairs on loopback and raw socket helpers for stream tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QmTest {

// A listening socket on 127.0.0.1 and an ephemeral port; -1 on failure.
int ListenLoopback(uint16_t* PortP);
// A non-blocking socket whose connection to 127.0.0.1:Port has been started; -1 on failure.
int StartConnectLoopback(uint16_t Port);

// Two connected, blocking TCP sockets; each end still owned here until taken. Empty (both -1)
// when the pair could not be made.
class CTcpPair
{
public:
    CTcpPair();
    ~CTcpPair();
    CTcpPair(const CTcpPair&) = delete;
    CTcpPair& operator=(const CTcpPair&) = delete;

    int A() const { return m_A; }
    int B() const { return m_B; }
    // Hands the end over (the caller closes it from then on).
    int TakeA();
    int TakeB();
    bool Ok() const { return m_A >= 0 && m_B >= 0; }

private:
    int m_A = -1;
    int m_B = -1;
};

// Sets the socket's send and receive buffers to about Bytes each (the kernel keeps its minimum),
// so that writes block early.
void ShrinkBuffers(int Fd, int Bytes = 16384);
// Readiness of a socket right now (poll with no wait).
bool Readable(int Fd);
bool Writable(int Fd);
// Reads what is available now, without waiting (up to Max bytes).
std::vector<uint8_t> ReadAvailable(int Fd, size_t Max = 1 << 20);
// Reads exactly Len bytes, waiting at most DeadlineMs; fewer when the deadline passes or the
// peer closes.
std::vector<uint8_t> ReadExactly(int Fd, size_t Len, int DeadlineMs = 10000);
bool WriteAll(int Fd, const void* DataP, size_t Len);

} // namespace QmTest
