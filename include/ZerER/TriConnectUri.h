// The transports a connection can run over, and where a client connects.
#pragma once

#include <cstdint>

enum TriTransportType : uint32_t
{
    TriTransport_Tcp = 1,
    TriTransport_Ssl = 2,
    // Shared-memory stream; served only, a client connection refuses it.
    TriTransport_Mem = 3,
};

// Host (a name or a dotted address), port and transport of a client connection.
struct TriConnectUri
{
    static constexpr uint32_t HostSize = 128;

    TriConnectUri() = default;
    TriConnectUri(const char* HostNameP, uint16_t PortNum, TriTransportType Type);

    // Copies at most HostSize - 1 characters; null clears the host.
    void SetHost(const char* HostNameP);
    const char* HostP() const { return Host; }

    char Host[HostSize] = {};
    uint16_t Port = 0;
    TriTransportType Transport = TriTransport_Tcp;
};
