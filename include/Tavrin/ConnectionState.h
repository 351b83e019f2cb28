// ConnectionState: names for the stages of a client's connection, for callers that keep track of
// it from the connection events. No operation of the library takes or returns it.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

enum class ConnectionState : uint32_t
{
    Connecting = 0,
    Connected = 1,
    Failed = 2,
    Broken = 3,
    Reconnecting = 4,
    Disconnecting = 5,
    Disconnected = 6,
    DisconnectFailed = 7,
};

} // namespace Tavrin::QuillmorDotNet
