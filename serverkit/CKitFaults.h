// The faults a serving side shows on demand, request by request: a list of faults, each for one
// request identifier (of one interface, or of any), applied to the next N matching requests or
// to all of them, each time or by a chance per request drawn from a generator that a seed makes
// repeatable. The kit's sessions take a fault as each request arrives, and as each request or
// event of their own goes out (CKitSession): the actions below then apply to that PDU in place
// of an answer, except Answer, which does not apply to it. A fault on logins refuses them.
#pragma once

#include "ZerER/CTriTxCell.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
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
    // A login (PduID Login) refused with Code.
    Refuse,
};

constexpr size_t KitFaultActionCount = size_t(KitFaultAction::Refuse) + 1;

struct KitFault
{
    static constexpr uint32_t Always = 0xFFFFFFFF;
    // Malformed bytes go out as one envelope cell.
    static constexpr uint32_t MaxRaw = CTriTxCell::EnvelopeSize;
    // A frame cut mid-way keeps half of its envelope by default.
    static constexpr uint32_t DefaultCutBytes = 4;
    // Bytes of a cut anywhere in the frame, at a position drawn when the fault is taken.
    static constexpr uint32_t AnyByte = 0;
    // The PduID of a fault on logins: beyond every request identifier.
    static constexpr uint32_t Login = 0x10000;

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
    // The chance in percent that it applies to a matching request (100: every time).
    uint32_t Percent = 100;
    // Drawn when taken: where a cut anywhere in the frame falls.
    uint32_t Draw = 0;
};

// "answer", "drop", "delay", "cut before", "cut after", "cut mid-frame", "malformed" or "refuse",
// for logs.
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
    // The first fault for request PduID of the interface whose chance comes up, with one use
    // counted, or none.
    std::optional<KitFault> Take(const char* InterfaceP, uint32_t PduID);
    // The chances and cut positions drawn from now on follow from Seed.
    void Seed(uint64_t Seed);
    // The faults taken so far, by action.
    std::array<uint64_t, KitFaultActionCount> Taken() const;

private:
    mutable std::mutex m_Lock;
    std::vector<KitFault> m_List;
    std::mt19937_64 m_Random{std::random_device{}()};
    std::array<uint64_t, KitFaultActionCount> m_Taken{};
    // Whether the list holds any fault, so that requests pass an empty list without the lock.
    std::atomic<bool> m_Any{false};
};
