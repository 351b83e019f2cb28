// Where a client connects.
#include "ZerER/TriConnectUri.h"

#include <cstring>

// Holds a client's target: host, port and transport, with the host name copied into a fixed
// buffer.
TriConnectUri::TriConnectUri(const char* HostNameP, uint16_t PortNum, TriTransportType Type)
    : Port(PortNum), Transport(Type)
{
    SetHost(HostNameP);
}

void TriConnectUri::SetHost(const char* HostNameP)
{
    // Clearing first and copying at most one byte less than the buffer keeps the name terminated;
    // a longer name is cut, and null leaves it empty.
    std::memset(Host, 0, sizeof Host);
    if (HostNameP) std::strncpy(Host, HostNameP, sizeof Host - 1);
}
