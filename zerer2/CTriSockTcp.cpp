// Non-blocking reads and writes of a plain TCP stream.
#include "ZerER/CTriSockTcp.h"

#include "Qmf/QmfAssert.h"
#include "zerer2/TriSockOpts.h"

#include <cerrno>
#include <climits>
#include <sys/socket.h>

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
    if (!IsOpen()) {
        SetFailure("stream closed");
        return -1;
    }
    const size_t Want = Len > INT32_MAX ? size_t(INT32_MAX) : size_t(Len);
    for (;;) {
        const ssize_t Sent = m_Stream.send(BufP, Want, MSG_NOSIGNAL);
        if (Sent >= 0) {
            SetWants(Sent == 0 ? TriIoWait::Write : TriIoWait::None);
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
    if (!MarkClosed()) return;
    m_Stream.close();
}
