// The maker of server sessions for one served protocol, supplied by the embedding program.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriConnectUri.h"

#include <cstdint>

class CTriServer;

class CTriServerFactory
{
public:
    virtual ~CTriServerFactory() = default;

    // A new session for an accepted login (EnvI0), or null with *ResultP set to the code that
    // refuses it. The session's id must be unique among the port's live sessions; it goes to
    // the client in EnvA. Runs on the transport thread.
    virtual TQmfRef<CTriServer> MakeServer(const char* AcctIdP, const char* AcctPwP,
                                           const char* PeerP, TriTransportType Type,
                                           uint32_t Version, const TriConfig* ConfigP,
                                           uint32_t* ResultP) = 0;
};
