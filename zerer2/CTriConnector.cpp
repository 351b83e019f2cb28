// Client connects: stream and connector by transport, the non-blocking TCP connect and its
// completion checked without waiting, and the shared-memory connect.
#include "ZerER/CTriConnector.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriSockMem.h"
#include "ZerER/CTriSockSsl.h"
#include "ZerER/CTriSockTcp.h"

#include <ace/MEM_Connector.h>
#include <ace/SOCK_Connector.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

// Creates the stream and connector for a transport and carries the connect through to success or a
// stored failure text. For TCP and TLS, Connect starts a non-blocking connect and Complete is
// asked later whether it has finished; the shared-memory connector does it all in one waiting
// call. The flags for started, done and failed keep repeated calls from starting or finishing a
// socket connect twice. Connected is the hook where TCP and TLS streams are told that they are
// open.
void CTriConnector::Fail(const char* WhatP, int Err)
{
    m_Failed = true;
    std::snprintf(m_Failure, sizeof m_Failure, "%s: %s", WhatP, std::strerror(Err));
}

uint32_t CTriConnector::Create(const TriConnectUri& Uri, CTriSock** StreamPP,
                               CTriConnector** ConnectorPP)
{
    *StreamPP = nullptr;
    *ConnectorPP = nullptr;
    // Checked before anything is allocated, so a refused transport, shared memory included, leaves
    // both results null.
    if (Uri.Transport != TriTransport_Tcp && Uri.Transport != TriTransport_Ssl)
        return TriRc::UnknownTransport;
    ACE_INET_Addr Addr;
    // The outcome is kept for later instead of returning here: the caller still gets both objects
    // and a result of 0, and the failure shows at Connect.
    const bool Resolved = Addr.set(Uri.Port, Uri.HostP()) == 0;
    CTriConnectorInet* ConnP;
    if (Uri.Transport == TriTransport_Tcp) {
        CTriSockTcp* SockP = new CTriSockTcp;
        *StreamPP = SockP;
        ConnP = new CTriConnectorTcp(SockP, Addr);
    } else {
        CTriSockSsl* SockP = new CTriSockSsl;
        *StreamPP = SockP;
        ConnP = new CTriConnectorSsl(SockP, Addr, Uri.HostP());
    }
    // An address left unresolved would connect to this host; the attempt fails instead.
    if (!Resolved) ConnP->Unresolved(Uri.HostP());
    *ConnectorPP = ConnP;
    return 0;
}

CTriConnectorInet::CTriConnectorInet(CTriSock* StreamP, ACE_SOCK_Stream& Sock,
                                     const ACE_INET_Addr& PeerAddr)
    : CTriConnector(StreamP), m_Sock(Sock), m_Addr(PeerAddr)
{
}

void CTriConnectorInet::Unresolved(const char* HostP)
{
    m_Failed = true;
    std::snprintf(m_Failure, sizeof m_Failure, "cannot resolve host '%s'", HostP ? HostP : "");
}

bool CTriConnectorInet::Connect()
{
    // An unresolved host ends here, before any socket is opened, with its text already in
    // m_Failure.
    if (m_Failed) return false;
    if (m_Started) return true;
    m_Started = true;
    ACE_SOCK_Connector Connector;
    // A zero time-out makes the connect non-blocking: under way is EWOULDBLOCK.
    if (Connector.connect(m_Sock, m_Addr, &ACE_Time_Value::zero) == 0) {
        m_Done = true;
        Connected();
        return true;
    }
    // True here means only that the connect is under way; m_Done stays false until Complete finds
    // the outcome.
    if (errno == EWOULDBLOCK || errno == EINPROGRESS || errno == EAGAIN) return true;
    Fail("connect", errno);
    m_Sock.close();
    return false;
}

bool CTriConnectorInet::Complete(bool Writable)
{
    if (m_Done) return true;
    if (!m_Started || m_Failed) return false;
    const ACE_HANDLE Handle = m_Sock.get_handle();
    pollfd Poll{Handle, POLLOUT, 0};
    // A caller that already knows the socket is writable skips the poll. Otherwise a zero time-out
    // looks without waiting, and a connect still pending returns false with m_Failed unset, which
    // tells it apart from a failure.
    if (!Writable && ::poll(&Poll, 1, 0) != 1) return false;
    int Err = 0;
    socklen_t Len = sizeof Err;
    // Writability alone does not mean success: SO_ERROR holds the result of the connect, 0 if it
    // worked.
    if (::getsockopt(Handle, SOL_SOCKET, SO_ERROR, &Err, &Len) != 0) Err = errno;
    // Applies only after a poll made here, since revents is still 0 when Writable was passed as
    // true.
    if (Err == 0 && (Poll.revents & (POLLERR | POLLHUP))) Err = ECONNREFUSED;
    if (Err != 0) {
        Fail("connect", Err);
        m_Sock.close();
        return false;
    }
    // Set before the hook, and checked first on entry, so a later Complete returns true without
    // calling Connected again.
    m_Done = true;
    Connected();
    return true;
}

CTriConnectorTcp::CTriConnectorTcp(CTriSockTcp* StreamP, const ACE_INET_Addr& PeerAddr)
    : CTriConnectorInet(StreamP, StreamP->Stream(), PeerAddr)
{
}

void CTriConnectorTcp::Connected()
{
    static_cast<CTriSockTcp*>(m_StreamP)->Opened();
}

CTriConnectorSsl::CTriConnectorSsl(CTriSockSsl* StreamP, const ACE_INET_Addr& PeerAddr,
                                   const char* HostNameP)
    : CTriConnectorInet(StreamP, StreamP->Peer(), PeerAddr)
{
    // The name given by the caller wins. Without one, a name already set on the stream stays, and
    // only if that is empty too does the numeric address take its place.
    if (HostNameP && *HostNameP) {
        StreamP->SetPeerHostName(HostNameP);
    } else if (!*StreamP->PeerHostNameP()) {
        char Host[INET6_ADDRSTRLEN + 1];
        if (PeerAddr.get_host_addr(Host, sizeof Host)) StreamP->SetPeerHostName(Host);
    }
}

void CTriConnectorSsl::Connected()
{
    static_cast<CTriSockSsl*>(m_StreamP)->Opened(CTriSockSsl::RoleClient);
}

CTriConnectorMem::CTriConnectorMem(CTriSockMem* StreamP, const ACE_MEM_Addr& PeerAddr)
    : CTriConnector(StreamP), m_Addr(PeerAddr)
{
}

bool CTriConnectorMem::Connect()
{
    if (m_Done) return true;
    ACE_MEM_Connector Connector;
    // This connect waits on the calling thread, with a limit of one second, so it needs no later
    // completion step.
    ACE_Time_Value Wait(1);
    ACE_MEM_Stream& Stream = static_cast<CTriSockMem*>(m_StreamP)->Stream();
    if (Connector.connect(Stream, m_Addr.get_remote_addr(), &Wait) != 0) {
        Fail("shared-memory connect", errno);
        return false;
    }
    m_Done = true;
    return true;
}
