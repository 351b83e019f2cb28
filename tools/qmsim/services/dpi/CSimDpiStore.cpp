// The provisioning database's rows: the schema, reads by key and by condition, and changes in
// transactions.
#include "qmsim/services/dpi/CSimDpiStore.h"

#include "Qmf/QmfResultCodes.h"

#include <algorithm>

namespace {

// Keeps each record as a wire-order image beside columns holding its keys and the fields that
// conditions use. Select hands the images out unchanged; Find converts one to host order for the
// rules and the changes. Add and Put send each row through WriteRow, which finds the stored row,
// compares versions, asks CheckWrite, writes and calls AfterWrite. Del, Swap and ResetDevice
// likewise find first, change and then commit. A return before Commit abandons the transaction,
// which is how a refusal undoes the rows written before it.
void BindAll(CSimDbStmt& Stmt, const std::vector<SimDpiValue>& Args, int First = 1)
{
    for (size_t i = 0; i < Args.size(); ++i) {
        if (const int64_t* NumberP = std::get_if<int64_t>(&Args[i]))
            Stmt.Bind(First + int(i), *NumberP);
        else
            Stmt.Bind(First + int(i), std::get<std::string>(Args[i]));
    }
}

std::string Where(const char* WhereP)
{
    return WhereP ? std::string(" WHERE ") + WhereP : std::string();
}

bool HasVersion(const SimDpiTable& Table)
{
    return Table.RecordP->Field("ServerWord") != nullptr;
}

} // namespace

CSimDpiStore::CSimDpiStore(const std::string& Path) : m_Db(Path, false)
{
    // Pages are read through a mapping and up to 64 MiB of them cached: a population of some
    // 100,000 devices pages through memory.
    m_Db.Exec("PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456;", "settings");
    // The tables are made in one transaction, so a failure part of the way commits none of them.
    std::string Schema = "BEGIN;\n";
    for (const SimDpiTable& Table : SimDpiTables())
        Schema += Table.Schema();
    // Holds one row for each region of a service plan and no image. Region leads the key because
    // plans are looked up by region; the rules refill the rows whenever a plan is written.
    Schema += "CREATE TABLE IF NOT EXISTS service_plan_region (Plan INTEGER NOT NULL, Region "
              "INTEGER NOT NULL, PRIMARY KEY (Region, Plan)) WITHOUT ROWID;\nCOMMIT;";
    m_Db.Exec(Schema.c_str(), "schema");
}

bool CSimDpiStore::Empty()
{
    for (const SimDpiTable& Table : SimDpiTables())
        if (Count(Table, nullptr, {})) return false;
    return true;
}

uint32_t CSimDpiStore::Select(const SimDpiTable& Table, const char* WhereP,
                              const std::vector<SimDpiValue>& Args, uint32_t Limit, bool Desc,
                              std::vector<uint8_t>* OutP)
{
    // DESC applies to a single sort term, so with several keys it has to follow each of them.
    std::string Order;
    for (const DpiFieldInfo* KeyP : Table.Keys)
        Order += (Order.empty() ? "" : ", ") + ("\"" + std::string(KeyP->NameP) + "\"") +
                 (Desc ? " DESC" : "");
    // LIMIT takes the parameter after the condition's own: with two arguments it is ?3.
    CSimDbStmt Stmt =
        m_Db.Prepare("SELECT Image FROM " + std::string(Table.NameP) + Where(WhereP) +
                     " ORDER BY " + Order + " LIMIT ?" + std::to_string(Args.size() + 1));
    BindAll(Stmt, Args);
    Stmt.Bind(int(Args.size() + 1), int64_t(Limit));
    uint32_t Rows = 0;
    const size_t Size = Table.RecordP->Size;
    // A large Limit reserves room for no more than 1024 rows; beyond that the vector grows as rows
    // arrive.
    OutP->reserve(OutP->size() + std::min<size_t>(Limit, 1024) * Size);
    while (Stmt.Step()) {
        // A row whose image is not of its record's size was not written here: skipped.
        if (Stmt.BlobLen(0) != Size) continue;
        OutP->insert(OutP->end(), Stmt.Blob(0), Stmt.Blob(0) + Size);
        ++Rows;
    }
    return Rows;
}

uint32_t CSimDpiStore::Count(const SimDpiTable& Table, const char* WhereP,
                             const std::vector<SimDpiValue>& Args)
{
    CSimDbStmt Stmt =
        m_Db.Prepare("SELECT COUNT(*) FROM " + std::string(Table.NameP) + Where(WhereP));
    BindAll(Stmt, Args);
    return Stmt.Step() ? uint32_t(Stmt.Int(0)) : 0;
}

bool CSimDpiStore::Exists(const char* SubjectP, uint32_t Key)
{
    const SimDpiTable& Table = *SimDpiTableNamed(SubjectP);
    return Exists(Table, Table.KeyMatch().c_str(), {int64_t(Key)});
}

bool CSimDpiStore::Find(const SimDpiTable& Table, const std::vector<SimDpiValue>& Key,
                        std::vector<uint8_t>* RowP)
{
    // Select appends, so without this an earlier row would stay in front and be converted in place
    // of the one found.
    RowP->clear();
    if (Select(Table, Table.KeyMatch().c_str(), Key, 1, false, RowP) == 0) return false;
    DpiReorder(*Table.RecordP, RowP->data());
    return true;
}

// The values come in the order of Table.Keys, which is the order in which KeyMatch's parameters
// are bound.
std::vector<SimDpiValue> CSimDpiStore::KeyOf(const SimDpiTable& Table, const uint8_t* RowP) const
{
    std::vector<SimDpiValue> Key;
    for (const DpiFieldInfo* FieldP : Table.Keys)
        Key.push_back(SimDpiFieldValue(*FieldP, RowP));
    return Key;
}

// Parameters run keys first, then the other columns, then the image. With one key and three
// columns, ?1 to ?4 are values and ?5 is the image. The column copies and the image come from the
// same row, so conditions see what the image holds.
void CSimDpiStore::Write(const SimDpiTable& Table, const uint8_t* RowP, bool Replace)
{
    std::string Params;
    const size_t Columns = Table.Keys.size() + Table.Columns.size();
    for (size_t i = 1; i <= Columns + 1; ++i)
        Params += (i > 1 ? ", ?" : "?") + std::to_string(i);
    // REPLACE removes the row with the same key and inserts a new one, so the statement has to
    // supply all columns and not just those that changed.
    CSimDbStmt Stmt =
        m_Db.Prepare(std::string(Replace ? "REPLACE" : "INSERT") + " INTO " + Table.NameP + " (" +
                     Table.ColumnList() + ", Image) VALUES (" + Params + ")");
    std::vector<SimDpiValue> Values = KeyOf(Table, RowP);
    for (const DpiFieldInfo* FieldP : Table.Columns)
        Values.push_back(SimDpiFieldValue(*FieldP, RowP));
    BindAll(Stmt, Values);
    // A copy is converted, because WriteRow still passes RowP in host order to AfterWrite.
    std::vector<uint8_t> Image(RowP, RowP + Table.RecordP->Size);
    DpiReorder(*Table.RecordP, Image.data());
    Stmt.BindBlob(int(Columns + 1), Image.data(), Image.size());
    Stmt.Run();
}

// Writes one row inside the caller's transaction, checking existence first, then the version, then
// the rules. With 4 stored, a put carrying 4 stores 5 and a put carrying 3 is RowStale. An add
// ignores the version it was sent and stores 1.
uint32_t CSimDpiStore::WriteRow(const SimDpiTable& Table, uint8_t* RowP, bool Add)
{
    std::vector<uint8_t> Stored;
    const bool Found = Find(Table, KeyOf(Table, RowP), &Stored);
    if (Add && Found) return QmfRc::RowExists;
    if (!Add && !Found) return QmfRc::RowNotFound;
    if (HasVersion(Table)) {
        const DpiRecordInfo& Record = *Table.RecordP;
        // For an add Stored is empty and must not be read.
        const uint32_t Stamp = Add ? 0 : SimDpiU32(Record, "ServerWord", Stored.data());
        if (!Add && SimDpiU32(Record, "ServerWord", RowP) != Stamp) return QmfRc::RowStale;
        // The new version goes into the caller's buffer, which is why Add and Put work on a copy
        // of their rows.
        SimDpiSetU32(Record, "ServerWord", RowP, Stamp + 1);
    }
    if (const uint32_t Refusal = CheckWrite(Table, RowP)) return Refusal;
    Write(Table, RowP, !Add);
    AfterWrite(Table, RowP);
    return 0;
}

// Later rows see the earlier ones of the same call. If a key comes twice, the second row is
// RowExists and the first is undone too; no rows at all commits an empty change and returns 0.
uint32_t CSimDpiStore::Add(const SimDpiTable& Table, const SimDpiRows& Rows)
{
    CSimDb::CTransaction Transaction(m_Db);
    SimDpiRows Copy = Rows;
    for (size_t At = 0; At < Copy.size(); At += Table.RecordP->Size)
        if (const uint32_t Refusal = WriteRow(Table, Copy.data() + At, true)) return Refusal;
    Transaction.Commit();
    return 0;
}

// The same versioned row sent twice in one call is refused: the first raises the stored version,
// so the second is RowStale and neither stays.
uint32_t CSimDpiStore::Put(const SimDpiTable& Table, const SimDpiRows& Rows)
{
    CSimDb::CTransaction Transaction(m_Db);
    SimDpiRows Copy = Rows;
    for (size_t At = 0; At < Copy.size(); At += Table.RecordP->Size)
        if (const uint32_t Refusal = WriteRow(Table, Copy.data() + At, false)) return Refusal;
    Transaction.Commit();
    return 0;
}

uint32_t CSimDpiStore::Del(const SimDpiTable& Table, const std::vector<SimDpiValue>& Key)
{
    CSimDb::CTransaction Transaction(m_Db);
    // The row is read before it is deleted because both CheckDelete and AfterDelete work from its
    // contents.
    std::vector<uint8_t> Row;
    if (!Find(Table, Key, &Row)) return QmfRc::RowNotFound;
    if (const uint32_t Refusal = CheckDelete(Table, Row.data())) return Refusal;
    CSimDbStmt Stmt =
        m_Db.Prepare("DELETE FROM " + std::string(Table.NameP) + " WHERE " + Table.KeyMatch());
    BindAll(Stmt, Key);
    Stmt.Run();
    AfterDelete(Table, Row.data());
    Transaction.Commit();
    return 0;
}

// Exchanges the whole records and then puts the addresses back. Aliases, group memberships and
// encryption rows are not touched, so they stay with their address. The rows are written directly,
// without CheckWrite.
uint32_t CSimDpiStore::Swap(uint32_t PAddrA, uint32_t PAddrB)
{
    const SimDpiTable& Devices = *SimDpiTableOf(DpiDevice::Layout);
    CSimDb::CTransaction Transaction(m_Db);
    std::vector<uint8_t> A, B;
    if (!Find(Devices, {int64_t(PAddrA)}, &A) || !Find(Devices, {int64_t(PAddrB)}, &B))
        return QmfRc::RowNotFound;
    // Swapping a device with itself changes nothing, not even the version, but the device must
    // exist.
    if (PAddrA == PAddrB) return 0;
    auto& RowA = *reinterpret_cast<DpiDevice*>(A.data());
    auto& RowB = *reinterpret_cast<DpiDevice*>(B.data());
    // One above the higher version makes copies read earlier of either device stale: versions 3
    // and 7 both become 8.
    const uint32_t Version = std::max<uint32_t>(RowA.ServerWord, RowB.ServerWord) + 1;
    std::swap(RowA, RowB);
    RowA.DeviceId = PAddrA;
    RowB.DeviceId = PAddrB;
    RowA.ServerWord = RowB.ServerWord = Version;
    for (const DpiDevice* RowP : {&RowA, &RowB})
        Write(Devices, reinterpret_cast<const uint8_t*>(RowP), true);
    Transaction.Commit();
    return 0;
}

// Afterwards the device's mode no longer stops a delete, which CheckDelete refuses outside
// stand-by.
uint32_t CSimDpiStore::ResetDevice(uint32_t PAddr)
{
    const SimDpiTable& Devices = *SimDpiTableOf(DpiDevice::Layout);
    CSimDb::CTransaction Transaction(m_Db);
    std::vector<uint8_t> Row;
    if (!Find(Devices, {int64_t(PAddr)}, &Row)) return QmfRc::RowNotFound;
    auto& Device = *reinterpret_cast<DpiDevice*>(Row.data());
    Device.Mode = SimDpiModeStandBy;
    Device.State = SimDpiStateStandBy;
    Device.OtapState = SimDpiOtapIdle;
    Device.OtapDeadline = 0;
    Device.Msn_Fwd = 0;
    Device.Msn_Rev = 0;
    // A put based on a copy read before the reset is now RowStale and cannot bring the old state
    // back.
    ++Device.ServerWord;
    Write(Devices, Row.data(), true);
    Transaction.Commit();
    return 0;
}
