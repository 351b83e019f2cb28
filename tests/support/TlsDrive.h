// Drives non-blocking TLS handshakes the way a reactor does, for stream tests.
#pragma once

#include "ZerER/CTriSock.h"

#include <ace/SSL/SSL_Context.h>

#include <memory>
#include <string>

namespace QmTest {

// The waits one side reported while its handshake was in progress.
struct HandshakeWaits
{
    int Reads = 0;
    int Writes = 0;
};

struct HandshakeOutcome
{
    TriHandshake Client = TriHandshake::InProgress;
    TriHandshake Server = TriHandshake::InProgress;
    HandshakeWaits ClientWaits;
    HandshakeWaits ServerWaits;
};

// Steps each side's Handshake() only when its socket is ready for what its Wants() names,
// until both are done, one has failed, or DeadlineMs passes.
HandshakeOutcome DriveHandshakes(CTriSock& Client, CTriSock& Server, int DeadlineMs = 10000);
// Steps one side's handshake on readiness until it is no longer in progress or DeadlineMs
// passes; the last result.
TriHandshake FinishHandshake(CTriSock& Sock, int DeadlineMs = 10000);

// Waits until the socket is ready for Wait (None: at once); false at the deadline.
bool WaitReady(ACE_HANDLE Handle, TriIoWait Wait, int DeadlineMs = 10000);

// An SSL context (any TLS version) holding the certificate and key of the PEM files, or none
// when both are empty.
std::unique_ptr<ACE_SSL_Context> TlsContext(const std::string& CertFile = "",
                                            const std::string& KeyFile = "");

} // namespace QmTest
