// Random loopback addresses for servers of the fixed module ports.
#include "support/Loopback.h"

#include <random>

namespace QmTest {

// Draws random loopback addresses and offers them to a callback until one is accepted.
std::string RandomLoopback()
{
    static thread_local std::mt19937 Gen(std::random_device{}());
    std::uniform_int_distribution<int> Second(1, 254), Third(0, 255), Fourth(1, 254);
    return "127." + std::to_string(Second(Gen)) + "." + std::to_string(Third(Gen)) + "." +
           std::to_string(Fourth(Gen));
}

std::string ServeOnOwnLoopback(const std::function<bool(const std::string& Address)>& TryServe)
{
    // Each try draws afresh, so an address already in use costs one try.
    for (int Try = 0; Try < 20; ++Try) {
        const std::string Address = RandomLoopback();
        if (TryServe(Address)) return Address;
    }
    return std::string();
}

} // namespace QmTest
