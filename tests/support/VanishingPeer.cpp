// The vanishing peer: a network namespace and veth pair set up with the `ip` command.
#include "support/VanishingPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace QmTest {

// Setup runs in stages, and the first obstacle leaves its reason in m_Skip. The near end of the
// veth pair stays in the current namespace and the far end moves into the new one, so the two
// reach each other only over that link.
CVanishingPeer::CVanishingPeer()
{
    if (::geteuid() != 0) {
        m_Skip = "needs root to create a network namespace and a veth pair";
        return;
    }
    if (std::system("ip -V >/dev/null 2>&1") != 0) {
        m_Skip = "the `ip` command (iproute2) is not installed";
        return;
    }
    const unsigned Pid = unsigned(::getpid());
    m_Ns = "qmka" + std::to_string(Pid);
    // Linux limits interface names to 15 characters; the prefix, a process id of up to seven
    // digits and the final letter make at most 11.
    m_Near = "qka" + std::to_string(Pid) + "a";
    m_Far = "qka" + std::to_string(Pid) + "b";
    // A /30 of the benchmarking range 198.18.0.0/15, which no real network uses, chosen by the
    // process id so that suites running at the same time do not share one.
    const unsigned Slot = (Pid % 32768) * 4;
    auto Addr = [&](unsigned Host) {
        const unsigned A = Slot + Host;
        return "198." + std::to_string(18 + (A >> 16)) + "." + std::to_string((A >> 8) & 0xFF) +
               "." + std::to_string(A & 0xFF);
    };
    m_PeerAddr = Addr(2);
    m_NsMade = Run("ip netns add " + m_Ns);
    // Namespace and link are noted separately so that the destructor removes just what was made
    // when a later command fails.
    m_LinkMade = m_NsMade && Run("ip link add " + m_Near + " type veth peer name " + m_Far);
    // The chain stops at the first failure. The far end is moved before it gets its address
    // because an interface loses its addresses when it changes namespace.
    const bool Ok = m_LinkMade && Run("ip link set " + m_Far + " netns " + m_Ns) &&
                    Run("ip addr add " + Addr(1) + "/30 dev " + m_Near) &&
                    Run("ip link set " + m_Near + " up") &&
                    Run("ip -n " + m_Ns + " addr add " + m_PeerAddr + "/30 dev " + m_Far) &&
                    Run("ip -n " + m_Ns + " link set " + m_Far + " up") &&
                    Run("ip -n " + m_Ns + " link set lo up");
    // Run() has normally named the failed command already, and that more precise reason is kept.
    if (!Ok && m_Skip.empty()) m_Skip = "cannot set up the network namespace";
}

CVanishingPeer::~CVanishingPeer()
{
    // Deleting one end of a veth pair removes both. It is done explicitly because a socket still
    // open in the namespace keeps the namespace, and the far end with it, alive after its name is
    // deleted.
    if (m_LinkMade) std::system(("ip link del " + m_Near + " >/dev/null 2>&1").c_str());
    if (m_NsMade) std::system(("ip netns del " + m_Ns + " >/dev/null 2>&1").c_str());
}

bool CVanishingPeer::Run(const std::string& Command)
{
    if (std::system((Command + " >/dev/null 2>&1").c_str()) == 0) return true;
    m_Skip = "cannot set up the network namespace: `" + Command + "` failed";
    return false;
}

int CVanishingPeer::Listen(uint16_t* PortP)
{
    int Fd = -1;
    // Sockets keep the namespace they were made in; only this short-lived thread enters it.
    std::thread([&] {
        const int NsFd = ::open(("/run/netns/" + m_Ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (NsFd < 0) return;
        const bool Entered = ::setns(NsFd, CLONE_NEWNET) == 0;
        ::close(NsFd);
        if (!Entered) return;
        Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_PeerAddr.c_str(), &Addr.sin_addr);
        socklen_t Len = sizeof Addr;
        // The port in Addr is still 0, so bind lets the kernel choose a free one and getsockname
        // reads it back.
        if (::bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 ||
            ::listen(Fd, 4) != 0 ||
            ::getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0) {
            ::close(Fd);
            Fd = -1;
            return;
        }
        *PortP = ntohs(Addr.sin_port);
    }).join();
    // The join above guarantees that Fd and *PortP are written before they are used. On failure
    // the result is -1 and *PortP is unchanged; otherwise the caller has to close the socket.
    return Fd;
}

bool CVanishingPeer::Vanish()
{
    // Taking the interface down closes no socket, so no FIN or RST is sent and the near side meets
    // only silence.
    return Run("ip -n " + m_Ns + " link set " + m_Far + " down");
}

} // namespace QmTest
