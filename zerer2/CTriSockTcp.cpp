// Non-blocking reads and writes of a plain TCP stream.
#include "ZerER/CTriSockTcp.h"

#include "Qmf/QmfAssert.h"
#include "zerer2/TriSockOpts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <sys/socket.h>
#include <sys/uio.h>

// Wraps one TCP stream handle and turns each system call's outcome into a byte count, a
// would-block result or a recorded failure. SendData goes through SendDataV. Both directions
// report through SetWants what readiness the stream waits for next, so a caller retries on that
// event instead of blocking. Opened must run once the handle is connected: this constructor calls
// it after storing the handle, and a connector calls it when its connect succeeds.
CTriSockTcp::CTriSockTcp(ACE_HANDLE Handle)
{
    m_Stream.set_handle(Handle);
    Opened();
}

CTriSockTcp::~CTriSockTcp()
{
    Close();
}

void CTriSockTcp::Opened()
{
    TriPrepareTcp(m_Stream.get_handle());
}

int32_t CTriSockTcp::SendData(const void* BufP, uint32_t Len)
{
    const TriTxBlock Block{static_cast<const uint8_t*>(BufP), Len};
    return SendDataV(&Block, 1);
}

// A write that takes less than it was given leaves the stream waiting for room: the socket's
// buffer is full.
int32_t CTriSockTcp::SendDataV(const TriTxBlock* BlocksP, uint32_t Count)
{
    if (!IsOpen()) {
        SetFailure("stream closed");
        return -1;
    }
    iovec Iov[IOV_MAX < 64 ? IOV_MAX : 64];
    msghdr Msg{};
    Msg.msg_iov = Iov;
    uint64_t Want = 0;
    // The result is an int32_t, so gathering stops at INT32_MAX bytes, or when the vector is full.
    // The count returned can thus be less than the blocks hold in total.
    for (uint32_t i = 0; i < Count && Msg.msg_iovlen < std::size(Iov) && Want < INT32_MAX; ++i) {
        const uint32_t Len = uint32_t(std::min<uint64_t>(BlocksP[i].Len, INT32_MAX - Want));
        // Empty blocks are skipped so that they take up no vector slot.
        if (Len != 0) Iov[Msg.msg_iovlen++] = {const_cast<uint8_t*>(BlocksP[i].DataP), Len};
        Want += Len;
    }
    for (;;) {
        // MSG_NOSIGNAL makes a write to a broken connection fail with EPIPE instead of raising
        // SIGPIPE, which would end the process by default.
        const ssize_t Sent = ::sendmsg(m_Stream.get_handle(), &Msg, MSG_NOSIGNAL);
        if (Sent >= 0) {
            SetWants(uint64_t(Sent) < Want ? TriIoWait::Write : TriIoWait::None);
            return int32_t(Sent);
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK || errno == EAGAIN) {
            SetWants(TriIoWait::Write);
            return 0;
        }
        SetWants(TriIoWait::None);
        SetErrnoFailure("send", errno);
        return -1;
    }
}

int32_t CTriSockTcp::Rx(void* BufP, uint32_t MaxLen)
{
    // A zero-length read would return 0, which is also how recv reports that the peer has ended
    // the stream.
    QMF_ASSERT(MaxLen > 0);
    if (!IsOpen()) {
        SetFailure("stream closed");
        return -1;
    }
    const size_t Want = MaxLen > INT32_MAX ? size_t(INT32_MAX) : size_t(MaxLen);
    for (;;) {
        const ssize_t Got = m_Stream.recv(BufP, Want);
        if (Got >= 0) {
            SetWants(TriIoWait::None);
            return int32_t(Got);
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK || errno == EAGAIN) {
            SetWants(TriIoWait::Read);
            return RxWouldBlock;
        }
        SetWants(TriIoWait::None);
        SetErrnoFailure("recv", errno);
        return -1;
    }
}

void CTriSockTcp::GetPeerName(char* NameP, uint32_t NameSize)
{
    TriPeerName(m_Stream, NameP, NameSize);
}

void CTriSockTcp::Close()
{
    // A second Close, such as the destructor's after an explicit one, must not reach the handle
    // again: the system may have given its number to another socket.
    if (!MarkClosed()) return;
    m_Stream.close();
}
