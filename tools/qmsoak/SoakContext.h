// What every connection of the soak shares: where it connects, the records it keeps and whether
// the soak still runs.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/TriConnectUri.h"
#include "qmsoak/SoakBilling.h"
#include "qmsoak/SoakLedger.h"
#include "qmsoak/SoakSubscribers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

struct SoakContext
{
    SoakContext(CSoakLedger& L, CSoakBilling& B, CSoakSubscribers& S)
        : Ledger(L), Billing(B), Subscribers(S)
    {
    }

    CSoakLedger& Ledger;
    CSoakBilling& Billing;
    CSoakSubscribers& Subscribers;
    TriConnectUri Tcp;
    TriConnectUri Tls;
    std::string User;
    std::string Password;
    // The pool every client of an interface takes its PDUs from, so that the soak can tell
    // whether all came back.
    std::array<TQmfRef<CQmfPool>, SoakIfaceCount> Pools;
    // No transaction starts once set.
    std::atomic<bool> Stopping{false};
    // Status display updates received.
    std::atomic<uint64_t> Updates{0};
    // Connections that failed, broke or ended, as the clients were told.
    std::atomic<uint64_t> ConnectFails{0};
    std::atomic<uint64_t> Disconnects{0};
};

// Whether a code comes from the transport rather than an answer of the server: the request may
// or may not have been served.
constexpr bool SoakUnanswered(uint32_t Code)
{
    return (Code & 0xFFF00000u) == 0x41100000u || Code == TriRc::SessionEnded;
}
