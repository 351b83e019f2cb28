// The billing records the simulator makes of its messaging traffic.
#pragma once

#include "Interface/CBdiRecordSetSrc.h"
#include "qmsim/CSimTraffic.h"

#include <vector>

// The records of one event: a message taken gives "accepted" and "queued" (a group's
// ActForwardGOTAPQueued), one refused "refused" (ActForwardMsgClosed), a report or answer made
// due its own (delivered, failed, read, status, mcr, longrsp, cannedrsp, grouprsp); other kinds
// give none. Personal address (group address for a group), MSN, the payload's bits, the time,
// the low 16 bits of the code; texts: the address, "session <n>", the message key "<address>.<msn>"
// and the step or kind.
std::vector<BdiRecordSrc> SimBdiRecordsOf(const SimTrafficEvent& Event);
