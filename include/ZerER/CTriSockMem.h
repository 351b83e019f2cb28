// A shared-memory stream between processes of one host (served only).
#pragma once

#include "ZerER/CTriSock.h"

#include <ace/MEM_Stream.h>

// Writes wait until the peer has taken the data's place in shared memory (the stream is not
// put into non-blocking mode); reads never wait.
class CTriSockMem : public CTriSock
{
public:
    CTriSockMem() = default;
    ~CTriSockMem() override;

    int32_t SendData(const void* BufP, uint32_t Len) override;
    // Always empty: the peer is on this host.
    void GetPeerName(char* NameP, uint32_t NameSize) override;
    int32_t Rx(void* BufP, uint32_t MaxLen) override;
    ACE_HANDLE GetHandle() const override { return m_Stream.get_handle(); }
    void Close() override;
    TriTransportType ConType() const override { return TriTransport_Mem; }

    // True after a read that filled the whole request, since the message it came from may hold
    // more; the next read then says (RxWouldBlock when it did not).
    bool RxPending() const override { return IsOpen() && m_MaybeMore; }

    ACE_MEM_Stream& Stream() { return m_Stream; }

private:
    ACE_MEM_Stream m_Stream;
    bool m_MaybeMore = false;
};
