// The faults a serving side shows on demand, request by request: a list of faults, each for one
// request identifier (of one interface, or of any), applied to the next N matching requests or
// to all of them. The kit's sessions take a fault as each request arrives, and as each request
// or event of their own goes out (CKitSession): the actions below then apply to that PDU in
// place of an answer, except Answer, which does not apply to it.
#pragma once

#include "ZerER/CTriTxCell.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class KitFaultAction : uint8_t
{
    // Answered at once with the general response carrying Code; the request is not served.
    Answer,
    // Never answered and not served: the client's request runs into its time-out.
    Drop,
    // Served; its answer goes out Ms milliseconds later.
    Delay,
    // Served; the connection is cut before its answer, which waits for the resumed connection.
    CutBefore,
    // Served; the connection is cut once its answer has been written.
    CutAfter,
    // Served; the first Bytes bytes of its answer's frame are written, then the connection is cut.
    CutMidFrame,
    // Served; Raw is written in place of its answer.
    Malformed,
};

struct KitFault
{
    static constexpr uint32_t Always = 0xFFFFFFFF;
    // Malformed bytes go out as one envelope cell.
    static constexpr uint32_t MaxRaw = CTriTxCell::EnvelopeSize;
    // A frame cut mid-way keeps half of its envelope by default.
    static constexpr uint32_t DefaultCutBytes = 4;

    // The protocol's name ("ssi"); empty: every interface.
    std::string Interface;
    uint32_t PduID = 0;
    KitFaultAction Action = KitFaultAction::Answer;
    uint32_t Code = 0;
    uint32_t Ms = 0;
    uint32_t Bytes = DefaultCutBytes;
    std::vector<uint8_t> Raw;
    // How many more matching requests it applies to; Always: every one.
    uint32_t Count = Always;
};

// "answer", "drop", "delay", "cut before", "cut after", "cut mid-frame" or "malformed", for logs.
const char* KitFaultActionName(KitFaultAction Action);

// Shared by every session of the servers that hold it; any thread.
class CKitFaults
{
public:
    void Add(KitFault Fault);
    // The list becomes Faults, in their order.
    void Replace(std::vector<KitFault> Faults);
    void Clear();
    // Faults that still apply to a request.
    size_t Active() const;
    // The first fault for request PduID of the interface, with one use counted, or none.
    std::optional<KitFault> Take(const char* InterfaceP, uint32_t PduID);

private:
    mutable std::mutex m_Lock;
    std::vector<KitFault> m_List;
    // Whether the list holds any fault, so that requests pass an empty list without the lock.
    std::atomic<bool> m_Any{false};
};
