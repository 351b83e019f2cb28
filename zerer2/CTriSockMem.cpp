// Reads and writes of a shared-memory stream.
#include "ZerER/CTriSockMem.h"

#include "Qmf/QmfAssert.h"

#include <cerrno>
#include <climits>
#include <sys/socket.h>

// Moves bytes through a shared-memory stream without waiting, and records after each attempt which
// direction the caller must wait for. Sending reports a full stream as 0, while receiving has a
// separate code for "nothing yet" because 0 there is an ordinary result. Close may be called
// repeatedly, as the destructor does after an earlier close.
CTriSockMem::~CTriSockMem()
{
    Close();
}

int32_t CTriSockMem::SendData(const void* BufP, uint32_t Len)
{
    if (!IsOpen()) {
        SetFailure("stream closed");
        return -1;
    }
    // The count goes back as int32_t, so larger requests are cut to INT32_MAX and the caller sends
    // the rest later.
    const size_t Want = Len > INT32_MAX ? size_t(INT32_MAX) : size_t(Len);
    const ssize_t Sent = m_Stream.send(BufP, Want, MSG_NOSIGNAL);
    if (Sent > 0) {
        SetWants(TriIoWait::None);
        return int32_t(Sent);
    }
    if (Sent < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
        SetWants(TriIoWait::Write);
        return 0;
    }
    // A send that writes 0 bytes is turned into a failure, because a return of 0 already means
    // "wait for room".
    SetWants(TriIoWait::None);
    if (Sent < 0)
        SetErrnoFailure("shared-memory send", errno);
    else
        SetFailure("shared-memory send: nothing written");
    return -1;
}

int32_t CTriSockMem::Rx(void* BufP, uint32_t MaxLen)
{
    QMF_ASSERT(MaxLen > 0);
    m_MaybeMore = false;
    if (!IsOpen()) {
        SetFailure("stream closed");
        return -1;
    }
    const size_t Want = MaxLen > INT32_MAX ? size_t(INT32_MAX) : size_t(MaxLen);
    // A zero time-out makes the receive a poll; finding nothing shows up as ETIME or one of the
    // would-block codes below.
    ACE_Time_Value NoWait = ACE_Time_Value::zero;
    const ssize_t Got = m_Stream.recv(BufP, Want, &NoWait);
    if (Got >= 0) {
        // A completely filled buffer suggests more is waiting: 4096 bytes into 4096 sets the flag,
        // 4095 does not.
        m_MaybeMore = Got > 0 && size_t(Got) == Want;
        SetWants(TriIoWait::None);
        return int32_t(Got);
    }
    if (errno == ETIME || errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) {
        SetWants(TriIoWait::Read);
        return RxWouldBlock;
    }
    SetWants(TriIoWait::None);
    SetErrnoFailure("shared-memory recv", errno);
    return -1;
}

void CTriSockMem::GetPeerName(char* NameP, uint32_t NameSize)
{
    // There is no peer address to report, so the name is empty; with NameSize 0 nothing is
    // written.
    if (NameSize) NameP[0] = '\0';
}

void CTriSockMem::Close()
{
    if (!MarkClosed()) return;
    m_MaybeMore = false;
    m_Stream.close();
}
