// The device table of the simulated messaging infrastructure: every address a message may go to
// (devices, interface services and groups) with what the simulator plays for it. The table asks
// its sources in turn: the device file of the data directory (CSimCmiDeviceFile) first, then
// any source added later, such as the devices provisioned into a database.
#pragma once

#include "Interface/CmiRecords.h"
#include "Qmf/QmfEnumTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an address is; the value is the alias type of its alias information.
enum class SimCmiEntryKind : uint8_t
{
    Device = 1,
    Service = 2,
    Group = 3,
};

// "device", "service", "group": the nodes of the device file, the targets of queued messages.
inline constexpr TQmfEnumName<SimCmiEntryKind> SimCmiEntryKindNames[] = {
    {SimCmiEntryKind::Device, "device"},
    {SimCmiEntryKind::Service, "service"},
    {SimCmiEntryKind::Group, "group"},
};

struct SimCmiEntry
{
    uint32_t Address = 0;
    SimCmiEntryKind Kind = SimCmiEntryKind::Device;
    // A device that answers (read receipts, multiple-choice answers, responses); a pager only
    // receives.
    bool TwoWay = true;
    // Messages to a device that is not enabled are refused.
    bool Enabled = true;
    // The first is the address's own alias (GetDeviceAlias).
    std::vector<std::string> Aliases;
    std::string FirstName;
    std::string LastName;
    // The alias flags (MsgIAliasFlag bits).
    uint32_t Flags = 0;
    // The service interface the device's own messages go to.
    uint16_t Sif = 0;
    std::optional<CmiLocation> Location;
    // Its PAddr is the entry's address.
    std::optional<CmiServiceLevel> ServiceLevel;
    // Canned messages and their addresses, numbered from 1 on the wire.
    std::vector<std::string> Canned;
    std::vector<std::string> CannedAddrs;
    // Multiple-choice answers, numbered from 1 on the wire.
    std::vector<std::string> Mcrs;
    // The text of the device's long responses and messages.
    std::string Reply;
    // A group's member devices.
    std::vector<uint32_t> Members;
};

// One source of entries; its lookups run on the transport thread.
class CSimCmiDeviceSource
{
public:
    virtual ~CSimCmiDeviceSource() = default;
    virtual std::optional<SimCmiEntry> Find(uint32_t Address) const = 0;
    // The entry with that alias, compared without regard to case.
    virtual std::optional<SimCmiEntry> FindAlias(std::string_view Alias) const = 0;
};

class CSimCmiDeviceTable
{
public:
    // Sources are asked in the order they were added.
    void Add(std::unique_ptr<CSimCmiDeviceSource> SourceP);
    std::optional<SimCmiEntry> Find(uint32_t Address) const;
    std::optional<SimCmiEntry> FindAlias(std::string_view Alias) const;

private:
    std::vector<std::unique_ptr<CSimCmiDeviceSource>> m_Sources;
};
