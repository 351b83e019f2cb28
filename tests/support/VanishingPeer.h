// A peer that can vanish without closing: a listener in a network namespace of its own, reached
// over a veth pair whose far end the test takes down, so packets to it are lost without any
// answer (unlike loopback, where the kernel answers for a stopped process too).
#pragma once

#include <cstdint>
#include <string>

namespace QmTest {

class CVanishingPeer
{
public:
    // Sets up the namespace and the pair; needs root and the `ip` command. On failure
    // SkipReason() says why.
    CVanishingPeer();
    ~CVanishingPeer();
    CVanishingPeer(const CVanishingPeer&) = delete;
    CVanishingPeer& operator=(const CVanishingPeer&) = delete;

    const std::string& SkipReason() const { return m_Skip; }
    const std::string& PeerAddress() const { return m_PeerAddr; }

    // A listening socket on the peer's address inside the namespace; -1 on failure.
    int Listen(uint16_t* PortP);
    // Takes the peer's end of the link down: from now on nothing reaches it or comes back.
    bool Vanish();

private:
    bool Run(const std::string& Command);

    std::string m_Skip;
    std::string m_Ns;
    std::string m_Near;
    std::string m_Far;
    std::string m_PeerAddr;
    bool m_NsMade = false;
    bool m_LinkMade = false;
};

} // namespace QmTest
