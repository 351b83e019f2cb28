// Connection starters of client streams: non-blocking TCP and TLS connects whose completion is
// checked without waiting, and the shared-memory connect.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "ZerER/TriConnectUri.h"

#include <ace/INET_Addr.h>
#include <ace/MEM_Addr.h>

#include <cstdint>

class ACE_SOCK_Stream;
class CTriSock;
class CTriSockMem;
class CTriSockSsl;
class CTriSockTcp;

// A connector is made for one stream, which it does not own, and is used on the transport
// thread only.
class CTriConnector : public CQmfPoolObj
{
public:
    static constexpr uint32_t FailureTextSize = 160;

    ~CTriConnector() override = default;
    CTriConnector(const CTriConnector&) = delete;
    CTriConnector& operator=(const CTriConnector&) = delete;

    // Checks, without waiting, whether the connection is up; true once it is. For TLS that is
    // the TCP connection: the stream's Handshake() comes next. Writable: the reactor has just
    // reported the connecting handle writable, which a look at the handle would only repeat.
    virtual bool Complete(bool Writable = false) = 0;
    // Starts the connection; true when it is up or under way, false when it failed at once.
    virtual bool Connect() = 0;

    // True once the attempt has failed for good (refused, unreachable, unresolved host);
    // FailureText() says why and Complete() stays false.
    bool Failed() const { return m_Failed; }
    const char* FailureText() const { return m_Failure; }
    CTriSock* StreamP() const { return m_StreamP; }

    // Makes the stream and the connector of the address's transport (TCP or TLS, from the
    // pool-less default allocation; the caller owns both) for the resolved host and port; a
    // TLS stream expects the certificate to name the host. A host that cannot be resolved
    // leaves a connector whose Connect() fails, with the reason in FailureText(). Any other
    // transport: TriRc::UnknownTransport, and nothing is made; else 0.
    static uint32_t Create(const TriConnectUri& Uri, CTriSock** StreamPP,
                           CTriConnector** ConnectorPP);

protected:
    explicit CTriConnector(CTriSock* StreamP) : m_StreamP(StreamP) {}
    void Fail(const char* WhatP, int Err);

    CTriSock* m_StreamP;
    bool m_Failed = false;
    char m_Failure[FailureTextSize] = {};
};

// The non-blocking connect shared by TCP and TLS: its completion is checked with the socket's
// error, after a zero-time poll unless the reactor has just reported the handle writable; never
// with a wait.
class CTriConnectorInet : public CTriConnector
{
public:
    bool Complete(bool Writable = false) override;
    bool Connect() override;

    const ACE_INET_Addr& PeerAddr() const { return m_Addr; }
    // The host could not be resolved: Connect() will fail.
    void Unresolved(const char* HostP);

protected:
    CTriConnectorInet(CTriSock* StreamP, ACE_SOCK_Stream& Sock, const ACE_INET_Addr& PeerAddr);
    // The connection is up: the stream prepares its socket (and TLS session).
    virtual void Connected() = 0;

private:
    ACE_SOCK_Stream& m_Sock;
    ACE_INET_Addr m_Addr;
    bool m_Started = false;
    bool m_Done = false;
};

class CTriConnectorTcp : public CTriConnectorInet
{
public:
    CTriConnectorTcp(CTriSockTcp* StreamP, const ACE_INET_Addr& PeerAddr);

protected:
    void Connected() override;
};

// The stream is to verify the server as HostNameP (when given and the stream has no name yet,
// else the address connected to).
class CTriConnectorSsl : public CTriConnectorInet
{
public:
    CTriConnectorSsl(CTriSockSsl* StreamP, const ACE_INET_Addr& PeerAddr,
                     const char* HostNameP = nullptr);

protected:
    void Connected() override;
};

// Connects with a wait of at most one second; not used by client connections, which connect
// over TCP or TLS.
class CTriConnectorMem : public CTriConnector
{
public:
    CTriConnectorMem(CTriSockMem* StreamP, const ACE_MEM_Addr& PeerAddr);

    // True once Connect() has connected.
    bool Complete(bool = false) override { return m_Done; }
    bool Connect() override;

private:
    ACE_MEM_Addr m_Addr;
    bool m_Done = false;
};
