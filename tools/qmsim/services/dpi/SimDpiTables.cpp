// The provisioning database's tables, from the records' layouts.
#include "qmsim/services/dpi/SimDpiTables.h"

#include "Qmf/QmfAssert.h"

#include <cstring>

namespace {

// X(Record, Table, (key fields), (further columns), (the columns of them that are indexed)):
// lookups and the counts of an account go by an index; the checks of a delete may read the
// whole table, which keeps each write of a device to few pages.
#define SIM_DPI_TABLES(X)                                                                          \
    X(DpiAccount, "account", ("AccountId"), (), ())                                                \
    X(DpiHix, "hix", ("HixId"), (), ())                                                            \
    X(DpiScanGroup, "scan_group", ("ScanGroupId"), (), ())                                         \
    X(DpiDevice, "device", ("DeviceId"),                                                           \
      ("AcctKey", "Hix", "ScanGroup", "ServicePlan", "CanGroupId", "LastName", "SerialNum"),       \
      ("AcctKey", "LastName", "SerialNum"))                                                        \
    X(DpiAlias, "alias", ("AliasId"), ("IdKey", "Type", "Primary"), ("IdKey"))                     \
    X(DpiServicePlan, "service_plan", ("ServicePlanId"), (), ())                                   \
    X(DpiRegion, "region", ("RegionId"), (), ())                                                   \
    X(DpiCanGroup, "can_group", ("CanGroupId"), ("Flags"), ())                                     \
    X(DpiStatusGroup, "status_group", ("StatusGroupId"), (), ())                                   \
    X(DpiGroupCustomRsps, "group_custom_rsps", ("GroupCustomRspsId"), (), ())                      \
    X(DpiEncKey, "enc_key", ("KeyIndex"), (), ())                                                  \
    X(DpiGroup, "grp", ("ISAddr"), ("AccountID", "Hix", "SvcPlan", "KeyIndex", "Name"),            \
      ("AccountID", "Name"))                                                                       \
    X(DpiDevEncryption, "dev_encryption", ("PAddr"), (), ())                                       \
    X(DpiGroupList, "group_list", ("GroupID", "PAddr"), (), ("PAddr"))                             \
    X(DpiMonitorDev, "monitor_dev", ("PAddr"), (), ())                                             \
    X(DpiAlarmRelayDev, "alarm_relay_dev", ("AlarmKey"), (), ())

// Strips the parentheses that carry a list of names through SIM_DPI_TABLES as one macro argument:
// written before ("GroupID", "PAddr") it leaves the two names, and before () it leaves nothing,
// which gives an empty list.
#define SIM_DPI_UNPAREN(...) __VA_ARGS__

// Turns field names into the layout's own descriptors, in the order given. That order becomes the
// order of the columns and of the key's parameters.
std::vector<const DpiFieldInfo*> FieldsOf(const DpiRecordInfo& Record,
                                          std::initializer_list<const char*> Names)
{
    std::vector<const DpiFieldInfo*> Out;
    for (const char* NameP : Names) {
        const DpiFieldInfo* FieldP = Record.Field(NameP);
        // A name the layout lacks is caught here, when the tables are first made, and not later in
        // a statement.
        QMF_ASSERT(FieldP);
        Out.push_back(FieldP);
    }
    return Out;
}

bool IsText(const DpiFieldInfo& Field)
{
    return Field.Kind == DpiFieldKind::Text;
}

// A field's name as an SQL identifier (some are keywords, "Primary").
std::string Quoted(const DpiFieldInfo& Field)
{
    return std::string("\"") + Field.NameP + "\"";
}

// Fills in the two SQL fragments that depend on the field lists, so they are built once per table
// and not for each statement.
SimDpiTable Made(SimDpiTable Table)
{
    // Keys come before columns, so values bound for ColumnList() must be in that order too. For
    // the alias table it gives "AliasId", "IdKey", "Type", "Primary", each in double quotes.
    for (const auto* List : {&Table.Keys, &Table.Columns})
        for (const DpiFieldInfo* FieldP : *List)
            Table.m_ColumnList += (Table.m_ColumnList.empty() ? "" : ", ") + Quoted(*FieldP);
    // SQL parameters count from 1, hence i + 1. For group_list the result is "GroupID" = ?1 AND
    // "PAddr" = ?2, so key values are bound in the order of Keys.
    for (size_t i = 0; i < Table.Keys.size(); ++i)
        Table.m_KeyMatch +=
            (i ? " AND " : "") + Quoted(*Table.Keys[i]) + " = ?" + std::to_string(i + 1);
    return Table;
}

} // namespace

// IF NOT EXISTS lets the statements run again on an existing database, but it also means a column
// added to SIM_DPI_TABLES does not reach a table that is already there.
std::string SimDpiTable::Schema() const
{
    // The table's name goes in without quotes, unlike the fields' names, so it must not be an SQL
    // keyword.
    std::string Sql = "CREATE TABLE IF NOT EXISTS " + std::string(NameP) + " (";
    // Each column ends in a comma because Image always follows. NOCASE makes text keys and lookups
    // ignore ASCII case: "Dispatch-1" finds "dispatch-1", and the two cannot both be keys.
    for (const auto* List : {&Keys, &Columns})
        for (const DpiFieldInfo* FieldP : *List)
            Sql += Quoted(*FieldP) +
                   (IsText(*FieldP) ? " TEXT NOT NULL COLLATE NOCASE, " : " INTEGER NOT NULL, ");
    // Rows are a few hundred bytes, too long for a table without row ids: a key of one INTEGER
    // column is the row id itself, other keys have an index of their own.
    Sql += "Image BLOB NOT NULL, PRIMARY KEY (";
    for (size_t i = 0; i < Keys.size(); ++i)
        Sql += (i ? ", " : "") + Quoted(*Keys[i]);
    Sql += "));\n";
    // The index is named after table and field, as in device_AcctKey, which keeps the names apart
    // between tables that index the same field.
    for (const DpiFieldInfo* FieldP : Indexed)
        Sql += "CREATE INDEX IF NOT EXISTS " + std::string(NameP) + "_" + FieldP->NameP + " ON " +
               NameP + " (" + Quoted(*FieldP) + ");\n";
    return Sql;
}

const std::vector<SimDpiTable>& SimDpiTables()
{
#define SIM_DPI_TABLE_ROW(Record, Name, KeysV, ColumnsV, IndexedV)                                 \
    Made({&Record::Layout,                                                                         \
          Name,                                                                                    \
          FieldsOf(Record::Layout, {SIM_DPI_UNPAREN KeysV}),                                       \
          FieldsOf(Record::Layout, {SIM_DPI_UNPAREN ColumnsV}),                                    \
          FieldsOf(Record::Layout, {SIM_DPI_UNPAREN IndexedV}),                                    \
          {},                                                                                      \
          {}}),
    // Made on the first call and never changed afterwards, so pointers to its elements, as the two
    // lookups below return, stay valid while the program runs.
    static const std::vector<SimDpiTable> Tables{SIM_DPI_TABLES(SIM_DPI_TABLE_ROW)};
#undef SIM_DPI_TABLE_ROW
    return Tables;
}

const SimDpiTable* SimDpiTableOf(const DpiRecordInfo& Record)
{
    // Records are told apart by the address of their Layout, not by name, so a copy of a layout
    // finds no table.
    for (const SimDpiTable& Table : SimDpiTables())
        if (Table.RecordP == &Record) return &Table;
    return nullptr;
}

// The comparison is exact, including case: "Device" finds the device table, "device" does not.
const SimDpiTable* SimDpiTableNamed(std::string_view Subject)
{
    for (const SimDpiTable& Table : SimDpiTables())
        if (Table.Subject() == Subject) return &Table;
    return nullptr;
}

// Gives the value in the form its column is declared with: a string for a TEXT column, an int64_t
// for an INTEGER one.
SimDpiValue SimDpiFieldValue(const DpiFieldInfo& Field, const uint8_t* RecP)
{
    const uint8_t* P = RecP + Field.Offset;
    if (IsText(Field)) {
        // The search is bounded by the field's width, since a text that fills its field has no
        // NUL; then all Width bytes are the value.
        const void* EndP = std::memchr(P, 0, Field.Width);
        const size_t Len = EndP ? size_t(static_cast<const uint8_t*>(EndP) - P) : Field.Width;
        return std::string(reinterpret_cast<const char*>(P), Len);
    }
    // Numbers are copied out with memcpy because a field may lie at any offset in the bytes. They
    // are read as unsigned, so 0xFFFFFFFF becomes 4294967295 and not -1.
    switch (Field.ElemSize()) {
    case 4: {
        uint32_t V;
        std::memcpy(&V, P, 4);
        return int64_t(V);
    }
    case 2: {
        uint16_t V;
        std::memcpy(&V, P, 2);
        return int64_t(V);
    }
    // Any other element size yields the first byte alone.
    default:
        return int64_t(*P);
    }
}

uint32_t SimDpiU32(const DpiRecordInfo& Record, const char* FieldP, const uint8_t* RecP)
{
    const DpiFieldInfo* InfoP = Record.Field(FieldP);
    // The width is checked because the copy is always 4 bytes; on a narrower field it would run
    // into the next one.
    QMF_ASSERT(InfoP && InfoP->Width == 4);
    uint32_t V;
    std::memcpy(&V, RecP + InfoP->Offset, 4);
    return V;
}

// The counterpart of SimDpiU32, with the same check. It changes the record's bytes in place and
// does no byte swapping, so the record must be in host order.
void SimDpiSetU32(const DpiRecordInfo& Record, const char* FieldP, uint8_t* RecP, uint32_t Value)
{
    const DpiFieldInfo* InfoP = Record.Field(FieldP);
    QMF_ASSERT(InfoP && InfoP->Width == 4);
    std::memcpy(RecP + InfoP->Offset, &Value, 4);
}
