// The native sinks of a facade client (not installed): QuillmorClientEvent carries connection
// notifications to the client's events; QuillmorInterfaceEvent is the base of the interfaces'
// own sinks.
#pragma once

#include "Tavrin/IConnectionClientEvent.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class QuillmorClient;

// The client owns its sink and outlives it. Each operation calls the client's Notify… with the
// code widened (sign-extended) to 64 bits, and touches nothing of the sink afterwards, so a
// handler may dispose the client (which destroys the sink) while the call is under way.
class QuillmorClientEvent final : public IConnectionClientEvent
{
public:
    explicit QuillmorClientEvent(QuillmorClient& Client) : m_ClientP(&Client) {}

    void Notify_Connect() override;
    void Notify_ConnectFail(uint32_t FailCode, const char* ReasonP) override;
    void Notify_Break() override;
    void Notify_Reconnect() override;
    void Notify_Disconnect(uint32_t ResultCode, const char* ReasonP) override;
    void Notify_DisconnectFail(uint32_t ResultCode, const char* ReasonP) override;
    void Notify_Statistics(const char* JsonP) override;

private:
    QuillmorClient* m_ClientP;
};

// An interface's sink derives from this and from its interface's notification interface.
class QuillmorInterfaceEvent
{
public:
    virtual ~QuillmorInterfaceEvent() = default;
};

// The native 32-bit code sign-extended, as the connection event arguments carry it.
constexpr int64_t QuillmorWideCode(uint32_t Code)
{
    return static_cast<int64_t>(static_cast<int32_t>(Code));
}

} // namespace Tavrin::QuillmorDotNet
