// A TLS stream over TCP, its handshake driven step by step by the reactor.
#pragma once

#include "ZerER/CTriSock.h"

#include <ace/SSL/SSL_SOCK_Stream.h>

class ACE_SSL_Context;

// TLS 1.2 or later in both roles. A client verifies the server as TriTls.h describes, taking the
// settings in force when its handshake starts; a server asks for no client certificate. A peer
// that ends the TCP connection without a TLS close is read as an orderly close (Rx 0).
//
// The session is made from an SSL context: the one given, else the transport task's (so that
// the certificate and key of Tri_Ssl reach the servers), else, without a task, ACE's
// process-wide default context. Its verification mode, minimum version and options are set on
// each stream, never on the shared context.
class CTriSockSsl : public CTriSock
{
public:
    enum TlsRole : uint8_t
    {
        RoleNone,
        RoleClient,
        RoleServer,
    };

    // Not connected yet: a connector or an acceptor opens Peer(), then calls Opened().
    explicit CTriSockSsl(ACE_SSL_Context* ContextP = nullptr);
    // Takes over a connected TCP socket and plays Role on it.
    CTriSockSsl(ACE_HANDLE Handle, TlsRole Role, ACE_SSL_Context* ContextP = nullptr);
    ~CTriSockSsl() override;

    // Before the handshake has completed, SendData and Rx run a handshake step first and report
    // a would-block (0, RxWouldBlock) while it is in progress.
    int32_t SendData(const void* BufP, uint32_t Len) override;
    void GetPeerName(char* NameP, uint32_t NameSize) override;
    int32_t Rx(void* BufP, uint32_t MaxLen) override;
    ACE_HANDLE GetHandle() const override;
    // Sends a TLS close when it can do so without waiting, then closes the socket.
    void Close() override;
    TriTransportType ConType() const override { return TriTransport_Ssl; }

    bool RxPending() const override;
    TriHandshake Handshake() override;
    void SetPeerHostName(const char* HostNameP) override;

    ACE_SSL_SOCK_Stream& Stream() { return m_Stream; }
    // The TCP stream under the TLS session.
    ACE_SOCK_Stream& Peer() { return m_Stream.peer(); }
    // Once the TCP connection is up: the socket as the TCP stream has it (non-blocking,
    // keepalive), and the TLS session set up for Role.
    void Opened(TlsRole Role);

    TlsRole Role() const { return m_Role; }
    bool HandshakeDone() const { return m_HandshakeDone; }
    const char* PeerHostNameP() const { return m_PeerHost; }

private:
    enum DataGate
    {
        GateOpen,
        GateBlocked,
        GateFailed,
    };
    // Before data moves: a handshake step while the handshake is not done, and the check that
    // the session is usable.
    DataGate GateData(const char* WhatP);
    // Verification, host name and server name of a client, applied when its handshake starts.
    bool PrepareClient();
    // Maps the SSL library's error for result Ret of an operation; Wants and the failure text
    // follow. True for a would-block.
    bool WouldBlock(int Ret, const char* WhatP);
    void HandshakeFailed(int Err);

    ACE_SSL_SOCK_Stream m_Stream;
    TlsRole m_Role = RoleNone;
    bool m_Prepared = false;
    bool m_HandshakeDone = false;
    bool m_Fatal = false;
    bool m_Verify = false;
    char m_PeerHost[TriConnectUri::HostSize] = {};
};
