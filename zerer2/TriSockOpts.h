// Socket options and peer names shared by the TCP and TLS streams.
#pragma once

#include <ace/config-lite.h>

#include <cstdint>

class ACE_SOCK;

// A connected TCP socket as the streams use it: non-blocking, sent without delay, keepalive
// with the process settings. False when an option could not be set.
bool TriPrepareTcp(ACE_HANDLE Handle);
// Sets or clears O_NONBLOCK.
bool TriSetNonBlocking(ACE_HANDLE Handle, bool NonBlocking);
// "host:port" of the socket's peer, or "" when it has none.
void TriPeerName(const ACE_SOCK& Sock, char* NameP, uint32_t NameSize);
