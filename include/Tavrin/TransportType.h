// TransportType: how a client reaches its server module.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// Where a transport is taken from a caller, any value other than Tcp counts as Ssl.
enum class TransportType : uint32_t
{
    Tcp = 0,
    Ssl = 1,
};

} // namespace Tavrin::QuillmorDotNet
