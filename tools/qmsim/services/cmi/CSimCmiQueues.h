// CSimCmiQueues: the messages the simulated infrastructure took, one queue per address (device,
// interface service or group) with its next message sequence number, each kept in the data
// directory as cmi/queues/ADDRESS.cfg in the library's text form (owner only):
//
//     u32 address=1001; u32 nextmsn=8;
//     node message[7]
//     {
//         string target="device"; u32 deliverbefore=0; u32 tag=5; u32 type=3; u32 priority=1;
//         u32 flags=0x22; u32 allowed=0; binary payload=48 69; u32 cookie=0x5A17C3E1;
//         node report[1] { string kind="read"; }
//     }
//
// A message stays queued until every report it is due to get has gone to its client and been
// answered; the reports still to come are kept with it. Transport thread.
#pragma once

#include "Interface/CmiRecords.h"
#include "qmsim/services/cmi/CSimCmiDevices.h"
#include "qmsim/services/cmi/SimCmiKinds.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class SimCmiReportState : uint8_t
{
    // Waiting for its time.
    Planned,
    // In its mailbox or sent, not yet answered.
    Due,
    Done,
};

// One request a message is due to get back.
struct SimCmiReport
{
    explicit SimCmiReport(SimCmiKind K, uint32_t M = 0, std::optional<uint32_t> C = {})
        : Kind(K), Member(M), Code(C)
    {
    }

    SimCmiKind Kind;
    // The member a group response is of.
    uint32_t Member = 0;
    // The result of a delivery report, when it is not the schedule's.
    std::optional<uint32_t> Code;
    SimCmiReportState State = SimCmiReportState::Planned;
};

struct SimCmiMessage
{
    CmiMessageKey Key{};
    // What it was sent to: a device (QPMsg), an interface service (QIMsg) or a group (QGMsg).
    SimCmiEntryKind Target = SimCmiEntryKind::Device;
    CmiMsgInfo Info{};
    std::vector<uint8_t> Payload;
    // The cookie of its mailbox, when that has one: what finds its mailbox after a restart.
    uint32_t Cookie = 0;
    // The mailbox its reports go to (0: none, they are dropped); not kept on disk.
    uint32_t Mailbox = 0;
    std::vector<SimCmiReport> Reports;

    bool Finished() const;
};

class CSimCmiQueues
{
public:
    // Messages an address holds at most (DeviceQueueFull beyond).
    static constexpr size_t MaxMessages = 256;
    static constexpr uint32_t MaxPayload = 32768;
    static constexpr size_t MaxReports = 2048;
    static constexpr uint32_t MaxFileSize = 32u << 20;

    // Reads every queue file of Dir, which is made when missing; a file that cannot be read is
    // left alone and noted (its address starts afresh), as is a name that is no queue's.
    CSimCmiQueues(std::string Dir, std::vector<std::string>* NotesP);

    // The next message sequence number of Address (1 to 4294967295, then 1 again; one that a
    // queued message holds is passed over), taken.
    uint32_t TakeMsn(uint32_t Address);
    size_t Count(uint32_t Address) const;
    SimCmiMessage& Add(SimCmiMessage Message);
    SimCmiMessage* Find(const CmiMessageKey& Key);
    void Remove(const CmiMessageKey& Key);
    // Fn(SimCmiMessage&) for every message.
    template <typename Fn> void ForEach(Fn&& F);

    // The queue of Address has changed: Flush writes it.
    void Touch(uint32_t Address) { m_Dirty.insert(Address); }
    bool Dirty() const { return !m_Dirty.empty(); }
    // Writes every queue that changed: the paths of those that could not be written (they stay
    // to be written).
    std::vector<std::string> Flush();

    std::string PathOf(uint32_t Address) const;

private:
    struct Queue
    {
        uint32_t NextMsn = 1;
        std::map<uint32_t, SimCmiMessage> Messages;
    };

    void Load(const std::string& Path, uint32_t Address);
    bool Write(uint32_t Address, const Queue& Q) const;

    std::string m_Dir;
    std::map<uint32_t, Queue> m_Queues;
    std::set<uint32_t> m_Dirty;
};

template <typename Fn> void CSimCmiQueues::ForEach(Fn&& F)
{
    for (auto& [Address, Q] : m_Queues)
        for (auto& [Msn, Message] : Q.Messages)
            F(Message);
}
