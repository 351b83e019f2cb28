// A plain TCP stream.
#pragma once

#include "ZerER/CTriSock.h"

#include <ace/SOCK_Stream.h>

class CTriSockTcp : public CTriSock
{
public:
    // Not connected yet: a connector or an acceptor opens Stream(), then calls Opened().
    CTriSockTcp() = default;
    // Takes over a connected TCP socket.
    explicit CTriSockTcp(ACE_HANDLE Handle);
    ~CTriSockTcp() override;

    int32_t SendData(const void* BufP, uint32_t Len) override;
    int32_t SendDataV(const TriTxBlock* BlocksP, uint32_t Count) override;
    void GetPeerName(char* NameP, uint32_t NameSize) override;
    int32_t Rx(void* BufP, uint32_t MaxLen) override;
    ACE_HANDLE GetHandle() const override { return m_Stream.get_handle(); }
    void Close() override;
    TriTransportType ConType() const override { return TriTransport_Tcp; }

    ACE_SOCK_Stream& Stream() { return m_Stream; }
    // Once the socket is connected: non-blocking, no send delay, keepalive (Tri_SetKeepalive).
    void Opened();

private:
    ACE_SOCK_Stream m_Stream;
};
