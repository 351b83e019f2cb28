// The provisioned devices and groups as entries of the messaging device table.
#include "qmsim/services/cmi/CSimCmiProvisioned.h"

#include "qmsim/SimFiles.h"
#include "qmsim/services/dpi/SimDpiTables.h"

#include <cstring>
#include <stdexcept>

namespace {

// The granted mode (DpiDevModeType).
constexpr uint8_t ModeGrant = 0;

// The stored row of Key in host order: false when there is none.
template <typename T> bool Read(CSimDb& Db, uint32_t Key, T* RowP)
{
    // The row type's layout selects the table, so one template serves both devices and groups.
    const SimDpiTable& Table = *SimDpiTableOf(T::Layout);
    CSimDbStmt Stmt =
        Db.Prepare("SELECT Image FROM " + std::string(Table.NameP) + " WHERE " + Table.KeyMatch());
    Stmt.Bind(1, int64_t(Key));
    // An image of another size counts as no row, which keeps the copy below within both the blob
    // and *RowP.
    if (!Stmt.Step() || Stmt.BlobLen(0) != T::Size) return false;
    std::memcpy(static_cast<void*>(RowP), Stmt.Blob(0), T::Size);
    DpiReorder(T::Layout, reinterpret_cast<uint8_t*>(RowP));
    return true;
}

template <size_t N> std::string Text(const char (&Field)[N])
{
    // A field filled to its last byte has no terminator: four characters in a char[4] give a
    // string of four, without reading past the field.
    return std::string(Field, strnlen(Field, N));
}

} // namespace

CSimDb* CSimCmiProvisioned::Db() const
{
    // The database is opened by the first lookup that finds the file and then kept; until that
    // succeeds the callers get null and report no entry.
    if (!m_DbP && SimIsFile(m_Path)) {
        try {
            m_DbP = std::make_unique<CSimDb>(m_Path, true);
        } catch (const std::runtime_error&) {
            // Not there yet: asked again at the next lookup.
        }
    }
    return m_DbP.get();
}

std::vector<std::string> CSimCmiProvisioned::AliasesOf(CSimDb& Db, int64_t Type, uint32_t Key)
{
    // The primary alias sorts first because the first element of Aliases is taken as the address's
    // own; the others follow by AliasId, which keeps the order stable.
    CSimDbStmt Stmt = Db.Prepare("SELECT AliasId FROM alias WHERE Type = ?1 AND IdKey = ?2 "
                                 "ORDER BY \"Primary\" DESC, AliasId");
    Stmt.Bind(1, Type).Bind(2, int64_t(Key));
    std::vector<std::string> Out;
    while (Stmt.Step())
        Out.push_back(Stmt.Text(0));
    return Out;
}

std::optional<SimCmiEntry> CSimCmiProvisioned::Device(CSimDb& Db, uint32_t PAddr) const
{
    DpiDevice Row;
    if (!Read(Db, PAddr, &Row)) return std::nullopt;
    SimCmiEntry Entry;
    Entry.Address = PAddr;
    Entry.Kind = SimCmiEntryKind::Device;
    // Any mode other than granted yields a disabled entry, not a missing one. Fields not set here,
    // such as TwoWay, keep the defaults of SimCmiEntry.
    Entry.Enabled = Row.Mode == ModeGrant;
    Entry.FirstName = Text(Row.FirstName);
    Entry.LastName = Text(Row.LastName);
    Entry.Aliases = AliasesOf(Db, SimDpiAliasDevice, PAddr);
    return Entry;
}

std::optional<SimCmiEntry> CSimCmiProvisioned::Group(CSimDb& Db, uint32_t ISAddr) const
{
    DpiGroup Row;
    if (!Read(Db, ISAddr, &Row)) return std::nullopt;
    SimCmiEntry Entry;
    Entry.Address = ISAddr;
    Entry.Kind = SimCmiEntryKind::Group;
    // An entry has no field for a group's name, so LastName carries it.
    Entry.LastName = Text(Row.Name);
    Entry.Aliases = AliasesOf(Db, SimDpiAliasGroup, ISAddr);
    CSimDbStmt Stmt = Db.Prepare("SELECT PAddr FROM group_list WHERE GroupID = ?1 ORDER BY PAddr");
    Stmt.Bind(1, int64_t(ISAddr));
    while (Stmt.Step())
        Entry.Members.push_back(uint32_t(Stmt.Int(0)));
    return Entry;
}

std::optional<SimCmiEntry> CSimCmiProvisioned::Find(uint32_t Address) const
{
    CSimDb* DbP = Db();
    if (!DbP) return std::nullopt;
    try {
        // Devices are tried first, so a number that is both a device and a group is found as the
        // device.
        if (std::optional<SimCmiEntry> EntryP = Device(*DbP, Address)) return EntryP;
        return Group(*DbP, Address);
    } catch (const std::runtime_error&) {
        // A database error reads as "not found", so the device table goes on to its next source
        // and the lookup does not throw.
        return std::nullopt;
    }
}

std::optional<SimCmiEntry> CSimCmiProvisioned::FindAlias(std::string_view Alias) const
{
    CSimDb* DbP = Db();
    if (!DbP) return std::nullopt;
    try {
        CSimDbStmt Stmt = DbP->Prepare("SELECT Type, IdKey FROM alias WHERE AliasId = ?1");
        Stmt.Bind(1, Alias);
        if (!Stmt.Step()) return std::nullopt;
        // The alias row gives only a type and a key. The entry comes from the device or group row,
        // so an alias whose row is missing finds nothing.
        const int64_t Type = Stmt.Int(0);
        const auto Key = uint32_t(Stmt.Int(1));
        if (Type == SimDpiAliasDevice) return Device(*DbP, Key);
        if (Type == SimDpiAliasGroup) return Group(*DbP, Key);
        // Aliases of other types have no entry here.
        return std::nullopt;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}
