// CSimCmiProvisioned: the device table's source of the devices and groups provisioned through
// the provisioning interface, read from its database (CSimDpiService) over a read-only
// connection of its own, opened once the database exists. A device is enabled while granted
// (mode DevModeType_Grant); its aliases are its device aliases, the primary first; a group's
// members are its memberships. Aliases of IS addresses name no entry here.
#pragma once

#include "qmsim/CSimDb.h"
#include "qmsim/services/cmi/CSimCmiDevices.h"

#include <memory>
#include <string>

class CSimCmiProvisioned : public CSimCmiDeviceSource
{
public:
    explicit CSimCmiProvisioned(std::string Path) : m_Path(std::move(Path)) {}

    std::optional<SimCmiEntry> Find(uint32_t Address) const override;
    std::optional<SimCmiEntry> FindAlias(std::string_view Alias) const override;

private:
    // The connection, or null while there is no database.
    CSimDb* Db() const;
    std::optional<SimCmiEntry> Device(CSimDb& Db, uint32_t PAddr) const;
    std::optional<SimCmiEntry> Group(CSimDb& Db, uint32_t ISAddr) const;
    static std::vector<std::string> AliasesOf(CSimDb& Db, int64_t Type, uint32_t Key);

    std::string m_Path;
    mutable std::unique_ptr<CSimDb> m_DbP;
};
