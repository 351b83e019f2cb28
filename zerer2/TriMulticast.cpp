// The multicast interface setting and the socket options of casting and joining.
#include "ZerER/TriMulticast.h"

#include <ace/INET_Addr.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <mutex>

namespace {

// Keeps the process-wide multicast interface setting and applies it to sockets that cast or join.
// The mutex guards the text, which InterfaceAddr parses anew for each socket, so a change affects
// only sockets prepared afterwards.
std::mutex g_McMutex;
char g_McInterface[64] = {};

in_addr InterfaceAddr()
{
    in_addr Addr{};
    // An empty setting leaves INADDR_ANY, which lets the system choose the interface.
    Addr.s_addr = htonl(INADDR_ANY);
    std::lock_guard<std::mutex> Lock(g_McMutex);
    if (g_McInterface[0] != '\0') inet_pton(AF_INET, g_McInterface, &Addr);
    return Addr;
}

} // namespace

void Tri_SetMcInterface(const char* AddressP)
{
    std::lock_guard<std::mutex> Lock(g_McMutex);
    // Null clears the setting, and text too long for the buffer is cut but stays terminated.
    std::snprintf(g_McInterface, sizeof g_McInterface, "%s", AddressP ? AddressP : "");
}

const char* Tri_McInterface()
{
    std::lock_guard<std::mutex> Lock(g_McMutex);
    return g_McInterface;
}

bool TriIsMulticast(const ACE_INET_Addr& Address)
{
    // IPv4 only. Both get_ip_address and IN_MULTICAST work in host byte order, so nothing is
    // swapped here.
    return Address.get_type() == AF_INET && IN_MULTICAST(Address.get_ip_address());
}

bool TriPrepareMcSender(ACE_HANDLE Handle)
{
    const in_addr If = InterfaceAddr();
    // Loopback lets receivers on the sending host get the datagrams too.
    const unsigned char Loop = 1;
    bool Ok = setsockopt(Handle, IPPROTO_IP, IP_MULTICAST_LOOP, &Loop, sizeof Loop) == 0;
    if (If.s_addr != htonl(INADDR_ANY))
        Ok = setsockopt(Handle, IPPROTO_IP, IP_MULTICAST_IF, &If, sizeof If) == 0 && Ok;
    return Ok;
}

bool TriJoinMcGroup(ACE_HANDLE Handle, const ACE_INET_Addr& Group)
{
    ip_mreq Req{};
    // The membership request needs network byte order, while ACE returns the address in host
    // order.
    Req.imr_multiaddr.s_addr = htonl(Group.get_ip_address());
    Req.imr_interface = InterfaceAddr();
    return setsockopt(Handle, IPPROTO_IP, IP_ADD_MEMBERSHIP, &Req, sizeof Req) == 0;
}
