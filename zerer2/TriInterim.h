// Interim client connector over TCP until the socket layer's connectors land (not installed).
#pragma once

#include "ZerER/TriConnectUri.h"

#include <cstdint>

class CTriSock;

class CTriConnector
{
public:
    virtual ~CTriConnector() = default;
    virtual bool Connect() = 0;
    virtual bool Complete() = 0;
};

// The stream and connector of a client connection: UnknownTransport for a transport other than
// TCP, else 0.
uint32_t TriOpenClient(const TriConnectUri& Uri, CTriSock** StreamPP, CTriConnector** ConnPP);

class CTriPortService;

// Interim listener until the socket layer's acceptors land: accepted TCP streams go to the
// port service. Registered with the task; Close removes it.
class CTriListener
{
public:
    virtual ~CTriListener() = default;
    virtual void Close() = 0;
};
// Null with *ResultP = PortBusy when the port cannot be opened; *BoundPortP is the port bound
// (the one chosen by the system for Port 0).
CTriListener* TriOpenListener(uint16_t Port, uint32_t Type, CTriPortService* ServiceP,
                              uint32_t* ResultP, uint16_t* BoundPortP);
