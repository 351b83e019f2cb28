// Keepalive settings and the options of connected TCP sockets.
#include "zerer2/TriSockOpts.h"

#include "ZerER/TriKeepalive.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK.h>

#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdio>

namespace {

// Holds one keepalive setting for the process, applies it with the other options to connected TCP
// sockets, and formats peer addresses. TriPrepareTcp works from a copy taken under the mutex, so
// no socket call runs with the lock held. A later Tri_SetKeepalive changes only the stored
// setting; sockets already prepared keep their options.
std::mutex g_KeepaliveMutex;
TriKeepalive g_Keepalive = TriKeepaliveDefaults;

bool SetInt(ACE_HANDLE Handle, int Level, int Name, uint32_t Value)
{
    const int V = int(Value);
    return ::setsockopt(Handle, Level, Name, &V, sizeof V) == 0;
}

} // namespace

void Tri_SetKeepalive(const TriKeepalive& Settings)
{
    std::lock_guard<std::mutex> Lock(g_KeepaliveMutex);
    g_Keepalive = Settings;
}

TriKeepalive Tri_GetKeepalive()
{
    std::lock_guard<std::mutex> Lock(g_KeepaliveMutex);
    return g_Keepalive;
}

bool TriSetNonBlocking(ACE_HANDLE Handle, bool NonBlocking)
{
    const int Flags = ::fcntl(Handle, F_GETFL);
    if (Flags < 0) return false;
    const int Want = NonBlocking ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK);
    // The second fcntl is skipped when the flag already has the wanted state.
    return Want == Flags || ::fcntl(Handle, F_SETFL, Want) == 0;
}

bool TriPrepareTcp(ACE_HANDLE Handle)
{
    if (Handle == ACE_INVALID_HANDLE) return false;
    const TriKeepalive K = Tri_GetKeepalive();
    bool Ok = TriSetNonBlocking(Handle, true);
    // Envelope and body leave as one write, but out-of-line data follows as a second one, which
    // must not wait for the acknowledgement of the first.
    Ok = SetInt(Handle, IPPROTO_TCP, TCP_NODELAY, 1) && Ok;
    // SetInt stands left of && so that it runs even after an earlier failure, while Ok stays
    // false.
    Ok = SetInt(Handle, SOL_SOCKET, SO_KEEPALIVE, 1) && Ok;
    // A zero field leaves the system's own value in force for that option.
    if (K.IdleS) Ok = SetInt(Handle, IPPROTO_TCP, TCP_KEEPIDLE, K.IdleS) && Ok;
    if (K.IntervalS) Ok = SetInt(Handle, IPPROTO_TCP, TCP_KEEPINTVL, K.IntervalS) && Ok;
    if (K.Probes) Ok = SetInt(Handle, IPPROTO_TCP, TCP_KEEPCNT, K.Probes) && Ok;
    if (K.UserTimeoutMs) Ok = SetInt(Handle, IPPROTO_TCP, TCP_USER_TIMEOUT, K.UserTimeoutMs) && Ok;
    return Ok;
}

void TriPeerName(const ACE_SOCK& Sock, char* NameP, uint32_t NameSize)
{
    if (NameSize == 0) return;
    // Set first, so each early return below leaves an empty string.
    NameP[0] = '\0';
    ACE_INET_Addr Addr;
    if (Sock.get_handle() == ACE_INVALID_HANDLE || Sock.get_remote_addr(Addr) != 0) return;
    char Host[INET6_ADDRSTRLEN + 1];
    if (!Addr.get_host_addr(Host, sizeof Host)) return;
    // Brackets keep an IPv6 address apart from its port, as in "[::1]:443"; a name too long for
    // NameSize is cut but still terminated.
    std::snprintf(NameP, NameSize, Addr.get_type() == AF_INET6 ? "[%s]:%u" : "%s:%u", Host,
                  unsigned(Addr.get_port_number()));
}
