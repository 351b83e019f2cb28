// The device table: its sources, asked in turn.
#include "qmsim/services/cmi/CSimCmiDevices.h"

// Lookups walk the sources in the order they were added and stop at the first hit, so an earlier
// source hides a later one's entry for the same address or alias.
void CSimCmiDeviceTable::Add(std::unique_ptr<CSimCmiDeviceSource> SourceP)
{
    m_Sources.push_back(std::move(SourceP));
}

std::optional<SimCmiEntry> CSimCmiDeviceTable::Find(uint32_t Address) const
{
    for (const auto& SourceP : m_Sources)
        if (std::optional<SimCmiEntry> EntryP = SourceP->Find(Address)) return EntryP;
    return std::nullopt;
}

std::optional<SimCmiEntry> CSimCmiDeviceTable::FindAlias(std::string_view Alias) const
{
    for (const auto& SourceP : m_Sources)
        if (std::optional<SimCmiEntry> EntryP = SourceP->FindAlias(Alias)) return EntryP;
    return std::nullopt;
}
