// The requests the simulated messaging infrastructure sends its clients, one per kind, made from
// what they are about: the message, the device (or group) and its member, and the values given,
// which win over what the device table gives.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "qmsim/services/cmi/CSimCmiDevices.h"
#include "qmsim/services/cmi/CSimCmiQueues.h"
#include "qmsim/services/cmi/SimCmiKinds.h"

struct SimCmiAbout
{
    // The message it answers, or the device's own message.
    CmiMessageKey Key{};
    // The queued message it answers; null for a device's own message or one sent on demand.
    const SimCmiMessage* MessageP = nullptr;
    // The device (the group of a group response).
    SimCmiEntry Entry;
    // The member of a group response.
    std::optional<SimCmiEntry> Member;
    // A long message or response goes as the decoded interface message.
    bool Decoded = false;
    // A delivery result that wins over the kind's.
    std::optional<uint32_t> Code;
};

// The request of Kind, from PoolP; null when the device has nothing to send for it (no service
// level, a group response without its member) or the pool refuses. Its text for the log is the
// request's name and key.
TQmfRef<CTriPdu> SimCmiRequest(SimCmiKind Kind, const SimCmiAbout& About,
                               const SimCmiValues& Values, CQmfPool* PoolP);
