// TLS streams: per-stream session settings, the non-blocking handshake, reads and writes with
// the SSL library's want-read/want-write kept apart, and failure texts for the log.
#include "ZerER/CTriSockSsl.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "zerer2/TriSockOpts.h"
#include "zerer2/TriTlsBio.h"
#include "zerer2/TriTlsTrust.h"

#include <ace/SSL/SSL_Context.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Picks the context in order: the one given, the transport task's, and the process-wide ACE
// instance only when no task exists.
ACE_SSL_Context* ContextFor(ACE_SSL_Context* GivenP)
{
    if (GivenP) return GivenP;
    if (CTriTask* TaskP = Tri_TaskP()) return TaskP->SslContextP();
    return ACE_SSL_Context::instance();
}

// An in6_addr is large enough for either address family, so one buffer serves both attempts.
bool IsAddress(const char* HostP)
{
    in6_addr Addr;
    return inet_pton(AF_INET, HostP, &Addr) == 1 || inet_pton(AF_INET6, HostP, &Addr) == 1;
}

// The reason text of the SSL library's latest error.
const char* SslReason()
{
    // Peeks without removing the entry; WouldBlock clears the queue once the text has been built.
    const unsigned long Err = ERR_peek_last_error();
    const char* ReasonP = Err ? ERR_reason_error_string(Err) : nullptr;
    return ReasonP ? ReasonP : "failed";
}

// The subject of the server's certificate as the chain it sent names it (RFC 2253, control and
// non-ASCII bytes escaped), or "(none)".
void PeerSubject(SSL* SslP, char* TextP, size_t Size)
{
    std::snprintf(TextP, Size, "(none)");
    // The chain belongs to the session and is not freed here. On the client side the server's own
    // certificate is entry 0, and it can be read even when verification has failed.
    STACK_OF(X509)* ChainP = SSL_get_peer_cert_chain(SslP);
    X509* CertP = ChainP && sk_X509_num(ChainP) > 0 ? sk_X509_value(ChainP, 0) : nullptr;
    BIO* BioP = CertP ? BIO_new(BIO_s_mem()) : nullptr;
    if (!BioP) return;
    if (X509_NAME_print_ex(BioP, X509_get_subject_name(CertP), 0, XN_FLAG_RFC2253) >= 0) {
        const int Len = BIO_read(BioP, TextP, int(Size - 1));
        TextP[Len > 0 ? Len : 0] = '\0';
    }
    BIO_free(BioP);
}

int Clamp(uint32_t Len)
{
    return Len > uint32_t(INT_MAX) ? INT_MAX : int(Len);
}

} // namespace

// Leaves the stream unconnected; Opened must be called once the connection exists, before any
// handshake, read or write can succeed.
CTriSockSsl::CTriSockSsl(ACE_SSL_Context* ContextP) : m_Stream(ContextFor(ContextP)) {}

CTriSockSsl::CTriSockSsl(ACE_HANDLE Handle, TlsRole Role, ACE_SSL_Context* ContextP)
    : m_Stream(ContextFor(ContextP))
{
    Peer().set_handle(Handle);
    Opened(Role);
}

CTriSockSsl::~CTriSockSsl()
{
    Close();
}

ACE_HANDLE CTriSockSsl::GetHandle() const
{
    return const_cast<ACE_SSL_SOCK_Stream&>(m_Stream).peer().get_handle();
}

void CTriSockSsl::Opened(TlsRole Role)
{
    // May run once per stream, since the role decides how the session is set up and does not
    // change afterwards.
    QMF_ASSERT(m_Role == RoleNone && Role != RoleNone);
    m_Role = Role;
    const ACE_HANDLE Handle = Peer().get_handle();
    SSL* SslP = m_Stream.ssl();
    if (Handle == ACE_INVALID_HANDLE || SslP == nullptr) {
        m_Fatal = true;
        SetFailure("TLS: no connection or no session");
        return;
    }
    TriPrepareTcp(Handle);
    m_Stream.set_handle(Handle);
    BIO* BioP = TriTlsSocketBio(Handle);
    if (BioP == nullptr) {
        m_Fatal = true;
        SetFailure("TLS: no socket BIO");
        return;
    }
    // This has to follow set_handle, which installs a plain socket BIO of its own that is replaced
    // here. The session takes over the BIO, and passing the same one for reading and writing hands
    // over a single reference.
    SSL_set_bio(SslP, BioP, BioP);
    SSL_set_min_proto_version(SslP, TLS1_2_VERSION);
    SSL_set_options(SslP,
                    SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // Partial writes let SSL_write return after some of the data, which suits the queue's
    // resumption by byte position. The moving-buffer mode is needed because a retry may present
    // the same bytes at another address, which the library otherwise rejects.
    SSL_set_mode(SslP, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (Role == RoleServer) {
        SSL_set_verify(SslP, SSL_VERIFY_NONE, nullptr);
        SSL_set_accept_state(SslP);
        // A server asks for no client certificate and needs no host name, so it is ready now. A
        // client is prepared in the first Handshake, when its peer name is known.
        m_Prepared = true;
    } else {
        SSL_set_connect_state(SslP);
    }
}

void CTriSockSsl::SetPeerHostName(const char* HostNameP)
{
    // Zeroing the buffer and copying at most one byte less than its size keeps the name
    // terminated; a longer name is cut. Set it before the first Handshake, as later changes do not
    // reach the session's checks.
    std::memset(m_PeerHost, 0, sizeof m_PeerHost);
    if (HostNameP) std::strncpy(m_PeerHost, HostNameP, sizeof m_PeerHost - 1);
}

bool CTriSockSsl::PrepareClient()
{
    SSL* SslP = m_Stream.ssl();
    // Remembered for this stream, so that WouldBlock later judges a failure by the setting the
    // handshake was prepared with.
    m_Verify = Tri_TlsVerifyingPeer();
    // A server name in the handshake is a host name, never an address.
    if (m_PeerHost[0] && !IsAddress(m_PeerHost)) SSL_set_tlsext_host_name(SslP, m_PeerHost);
    if (!m_Verify) {
        SSL_set_verify(SslP, SSL_VERIFY_NONE, nullptr);
        return true;
    }
    // With verification on, a missing name, trust store or name check fails the handshake instead
    // of continuing unverified.
    if (!m_PeerHost[0]) {
        SetFailure("TLS handshake: no server name to verify the certificate against");
        return false;
    }
    X509_STORE* StoreP = TriTlsTrustStore();
    if (StoreP == nullptr) {
        SetFailure("TLS handshake: no trust store");
        return false;
    }
    SSL_set1_verify_cert_store(SslP, StoreP);
    // The session has taken its own reference in the call above, so the one obtained here is given
    // back.
    X509_STORE_free(StoreP);
    X509_VERIFY_PARAM* ParamP = SSL_get0_param(SslP);
    X509_VERIFY_PARAM_set_hostflags(ParamP, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Addresses and host names are matched against different certificate entries, so each kind
    // needs its own setter.
    const bool NameSet = IsAddress(m_PeerHost)
                             ? X509_VERIFY_PARAM_set1_ip_asc(ParamP, m_PeerHost) == 1
                             : SSL_set1_host(SslP, m_PeerHost) == 1;
    if (!NameSet) {
        SetFailure("TLS handshake: cannot verify against the server name '%s'", m_PeerHost);
        return false;
    }
    SSL_set_verify(SslP, SSL_VERIFY_PEER, nullptr);
    return true;
}

// Makes one non-blocking attempt. On InProgress the caller waits for the direction in Wants() and
// calls again; Done and Failed are final, and repeated calls return the same answer.
TriHandshake CTriSockSsl::Handshake()
{
    if (m_HandshakeDone) return TriHandshake::Done;
    SSL* SslP = m_Stream.ssl();
    if (!IsOpen() || m_Fatal || m_Role == RoleNone || SslP == nullptr) {
        // An earlier failure text is kept, since it names the real cause better than this general
        // one.
        if (!*FailureText()) SetFailure("TLS handshake: stream not open");
        return TriHandshake::Failed;
    }
    if (!m_Prepared) {
        if (!PrepareClient()) {
            m_Fatal = true;
            return TriHandshake::Failed;
        }
        m_Prepared = true;
    }
    // SSL_get_error also looks at the thread's error queue, so a leftover entry from another
    // stream could turn a plain "want read" into a failure.
    ERR_clear_error();
    const int Ret = SSL_do_handshake(SslP);
    if (Ret == 1) {
        m_HandshakeDone = true;
        SetWants(TriIoWait::None);
        return TriHandshake::Done;
    }
    return WouldBlock(Ret, "TLS handshake") ? TriHandshake::InProgress : TriHandshake::Failed;
}

// Sorts out a call that did not succeed. True means wait and repeat; false means the stream is
// finished and its failure text is set. The direction to wait for comes from the library and may
// be the opposite of the operation, such as a read that must first write.
bool CTriSockSsl::WouldBlock(int Ret, const char* WhatP)
{
    SSL* SslP = m_Stream.ssl();
    const int Err = SSL_get_error(SslP, Ret);
    if (Err == SSL_ERROR_WANT_READ || Err == SSL_ERROR_WANT_WRITE) {
        SetWants(Err == SSL_ERROR_WANT_READ ? TriIoWait::Read : TriIoWait::Write);
        return true;
    }
    SetWants(TriIoWait::None);
    // Once this is set, Close also skips SSL_shutdown, which must not be called after a fatal TLS
    // error.
    m_Fatal = true;
    const long Verify = SSL_get_verify_result(SslP);
    const int SysErr = TriTlsBioErrno(SSL_get_rbio(SslP));
    // Checked ahead of the error class, because a rejected certificate also arrives as
    // SSL_ERROR_SSL, with a far less specific reason. For a name mismatch the expected name is
    // added to the text.
    if (m_Role == RoleClient && m_Verify && Verify != X509_V_OK) {
        char Subject[160];
        PeerSubject(SslP, Subject, sizeof Subject);
        const bool NameMismatch =
            Verify == X509_V_ERR_HOSTNAME_MISMATCH || Verify == X509_V_ERR_IP_ADDRESS_MISMATCH;
        SetFailure("%s: certificate verification failed: %s%s%s%s; certificate subject '%s'", WhatP,
                   X509_verify_cert_error_string(Verify), NameMismatch ? " (expected '" : "",
                   NameMismatch ? m_PeerHost : "", NameMismatch ? "')" : "", Subject);
    } else if (Err == SSL_ERROR_SSL)
        SetFailure("%s: %s", WhatP, SslReason());
    else if (Err == SSL_ERROR_SYSCALL && SysErr != 0)
        SetErrnoFailure(WhatP, SysErr);
    else
        SetFailure("%s: connection closed by the peer", WhatP);
    ERR_clear_error();
    return false;
}

// Stands in front of each read and write, so the first of either drives the handshake without a
// separate call. Until it completes they report "blocked", and Wants() holds the direction the
// handshake needs.
CTriSockSsl::DataGate CTriSockSsl::GateData(const char* WhatP)
{
    if (!m_HandshakeDone) {
        const TriHandshake Step = Handshake();
        if (Step == TriHandshake::InProgress) return GateBlocked;
        if (Step == TriHandshake::Failed) return GateFailed;
    }
    if (!IsOpen() || m_Fatal) {
        SetFailure("%s: stream closed", WhatP);
        return GateFailed;
    }
    ERR_clear_error();
    return GateOpen;
}

int32_t CTriSockSsl::Rx(void* BufP, uint32_t MaxLen)
{
    QMF_ASSERT(MaxLen > 0);
    const DataGate Gate = GateData("TLS read");
    // Blocked and failed map to this method's own codes, because a return of 0 is reserved for the
    // end of the stream.
    if (Gate != GateOpen) return Gate == GateBlocked ? RxWouldBlock : -1;
    SSL* SslP = m_Stream.ssl();
    const int Got = SSL_read(SslP, BufP, Clamp(MaxLen));
    if (Got > 0) {
        SetWants(TriIoWait::None);
        return Got;
    }
    // A TLS close, or (SSL_OP_IGNORE_UNEXPECTED_EOF) the end of the TCP stream without one.
    if (SSL_get_error(SslP, Got) == SSL_ERROR_ZERO_RETURN) {
        SetWants(TriIoWait::None);
        return 0;
    }
    return WouldBlock(Got, "TLS read") ? RxWouldBlock : -1;
}

int32_t CTriSockSsl::SendData(const void* BufP, uint32_t Len)
{
    const DataGate Gate = GateData("TLS write");
    // For sending, blocked is 0, the value ProcQ takes as "would block".
    if (Gate != GateOpen) return Gate == GateBlocked ? 0 : -1;
    const int Sent = SSL_write(m_Stream.ssl(), BufP, Clamp(Len));
    if (Sent > 0) {
        SetWants(TriIoWait::None);
        return Sent;
    }
    return WouldBlock(Sent, "TLS write") ? 0 : -1;
}

// Data the library has already taken from the socket no longer makes the handle readable, so a
// caller that waits on the handle must ask here first. A record received only in part counts too,
// so a following Rx may still return RxWouldBlock.
bool CTriSockSsl::RxPending() const
{
    const SSL* SslP = m_Stream.ssl();
    return IsOpen() && m_HandshakeDone && !m_Fatal && SslP && SSL_has_pending(SslP) == 1;
}

void CTriSockSsl::GetPeerName(char* NameP, uint32_t NameSize)
{
    TriPeerName(Peer(), NameP, NameSize);
}

void CTriSockSsl::Close()
{
    if (!MarkClosed()) return;
    SSL* SslP = m_Stream.ssl();
    // A close notice makes sense only on an established session without a fatal error. It is
    // attempted once and the peer's reply is not awaited, so closing does not block on it.
    if (SslP && m_HandshakeDone && !m_Fatal) {
        ERR_clear_error();
        SSL_shutdown(SslP);
        ERR_clear_error();
    }
    Peer().close();
    // The wrapper keeps its own copy of the handle; clearing it stops a later use from reaching a
    // descriptor number the system may have given out again.
    m_Stream.set_handle(ACE_INVALID_HANDLE);
}
