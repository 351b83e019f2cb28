// The interface that multicast event datagrams are sent and received on.
#pragma once

#include <ace/config-lite.h>

class ACE_INET_Addr;

// Process-wide; by default (null or empty) the system chooses the interface. An interface's own
// address selects it, for example "127.0.0.1" for loopback, which carries multicast between
// processes of one machine when the sender and the receivers all name it. Any thread; applies
// to sockets opened afterwards.
void Tri_SetMcInterface(const char* AddressP);
// The address set ("" for the default).
const char* Tri_McInterface();

// Whether the address is an IPv4 multicast group.
bool TriIsMulticast(const ACE_INET_Addr& Address);
// A datagram socket that casts: the interface set, loopback delivery on.
bool TriPrepareMcSender(ACE_HANDLE Handle);
// Joins the group on the interface set; false when the system refuses.
bool TriJoinMcGroup(ACE_HANDLE Handle, const ACE_INET_Addr& Group);
