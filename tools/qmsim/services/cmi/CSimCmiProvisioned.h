// CSimCmiProvisioned: the device table's source of the devices and groups provisioned through
// the provisioning interface, read from its database (CSimDpiService) over a read-only
// connection of its own, opened once the database exists. A device is enabled while granted
// (mode DevModeType_Grant); its aliases are its device aliases, the primary first; a group's
// members are its memberships. Aliases of IS addresses name no entry here.
#pragma once

#include "qmsim/services/cmi/CSimCmiDevices.h"
#include "qmsim/services/dpi/CSimDpiDb.h"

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
    CSimDpiDb* Db() const;
    std::optional<SimCmiEntry> Device(CSimDpiDb& Db, uint32_t PAddr) const;
    std::optional<SimCmiEntry> Group(CSimDpiDb& Db, uint32_t ISAddr) const;
    static std::vector<std::string> AliasesOf(CSimDpiDb& Db, int64_t Type, uint32_t Key);

    std::string m_Path;
    mutable std::unique_ptr<CSimDpiDb> m_DbP;
};
