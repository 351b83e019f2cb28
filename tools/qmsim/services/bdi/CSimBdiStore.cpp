// The billing records' database: its schema, and each statement bound and stepped.
#include "qmsim/services/bdi/CSimBdiStore.h"

#include <stdexcept>

namespace {

// One column per field of the record that the simulator fills in; the texts as they are sent.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS records ("
                                " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " activity INTEGER NOT NULL, module INTEGER NOT NULL,"
                                " msn INTEGER NOT NULL, bits INTEGER NOT NULL,"
                                " at INTEGER NOT NULL, paddr INTEGER NOT NULL,"
                                " gaddr INTEGER NOT NULL, flags INTEGER NOT NULL,"
                                " code INTEGER NOT NULL, dst TEXT NOT NULL, src TEXT NOT NULL,"
                                " msg TEXT NOT NULL, event TEXT NOT NULL)";
// This order is shared by the placeholders of kAdd, the binding in Add and the column numbers in
// Pending. A new column has to go into each of them and into kSchema.
const std::string kColumns =
    "activity, module, msn, bits, at, paddr, gaddr, flags, code, dst, src, msg, event";
// Built from kColumns, which must stay defined above it: objects in one file are initialised from
// top to bottom. The 13 placeholders match its 13 names.
const std::string kAdd =
    "INSERT INTO records (" + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// seq stands in front, so each of the shared columns is one place further on when read. Ordering
// by it gives the oldest records first.
const std::string kPending = "SELECT seq, " + kColumns + " FROM records ORDER BY seq LIMIT ?";
const std::string kCount = "SELECT COUNT(*) FROM records";
const std::string kDrop = "DELETE FROM records WHERE seq = ?";

} // namespace

CSimBdiStore::CSimBdiStore(const std::string& Path) : m_Db(Path, false)
{
    m_Db.Exec(kSchema, "schema");
    // Prepared here, so that a database of another schema is refused at the start.
    for (const std::string* SqlP : {&kAdd, &kPending, &kCount, &kDrop})
        m_Db.Prepare(*SqlP);
}

int64_t CSimBdiStore::Add(const BdiRecordSrc& R)
{
    try {
        CSimDbStmt Stmt = m_Db.Prepare(kAdd);
        const BdiRecord& H = R.Head;
        int Index = 1;
        // Parameters count from 1: the nine numbers take 1 to 9 and the four texts 10 to 13, in
        // the order of kColumns. The numbers are widened to the one integer type that is bound.
        for (const int64_t Value : {int64_t(H.Activity), int64_t(H.Module), int64_t(H.Msn),
                                    int64_t(H.MsgBitCnt), int64_t(H.Timestamp), int64_t(H.PAddr),
                                    int64_t(H.GAddr), int64_t(H.Flags), int64_t(H.Code)})
            Stmt.Bind(Index++, Value);
        for (const std::string* TextP : {&R.Dst, &R.Src, &R.Msg, &R.Event})
            Stmt.Bind(Index++, *TextP);
        Stmt.Run();
        // Read straight after the insert, before another one can change it. Numbers start at 1,
        // which leaves 0 free to mean failure.
        return m_Db.LastRowId();
    } catch (const std::runtime_error& E) {
        m_LastError = E.what();
        return 0;
    }
}

std::vector<SimBdiStored> CSimBdiStore::Pending(uint32_t Max)
{
    std::vector<SimBdiStored> Out;
    try {
        CSimDbStmt Stmt = m_Db.Prepare(kPending);
        Stmt.Bind(1, int64_t(Max));
        while (Stmt.Step()) {
            SimBdiStored S;
            // Result columns count from 0, unlike the parameters: seq is 0, activity 1 and dst 10.
            S.Seq = Stmt.Int(0);
            BdiRecord& H = S.Record.Head;
            // The record's own sequence number is not stored by Add; it is taken from the row, so
            // both always agree.
            H.SequenceNum = uint64_t(S.Seq);
            // The casts bring the values back to the widths they had before Add widened them.
            H.Activity = uint32_t(Stmt.Int(1));
            H.Module = uint8_t(Stmt.Int(2));
            H.Msn = uint8_t(Stmt.Int(3));
            H.MsgBitCnt = uint16_t(Stmt.Int(4));
            H.Timestamp = uint32_t(Stmt.Int(5));
            H.PAddr = uint32_t(Stmt.Int(6));
            H.GAddr = uint32_t(Stmt.Int(7));
            H.Flags = uint16_t(Stmt.Int(8));
            H.Code = uint16_t(Stmt.Int(9));
            S.Record.Dst = Stmt.Text(10);
            S.Record.Src = Stmt.Text(11);
            S.Record.Msg = Stmt.Text(12);
            S.Record.Event = Stmt.Text(13);
            Out.push_back(std::move(S));
        }
    } catch (const std::runtime_error& E) {
        // The records read before the refusal are still sent.
        m_LastError = E.what();
    }
    return Out;
}

uint32_t CSimBdiStore::PendingCount()
{
    try {
        CSimDbStmt Stmt = m_Db.Prepare(kCount);
        // 0 stands for an empty table and for a refusal alike; just LastError tells more, and it
        // is not cleared by a later success.
        return Stmt.Step() ? uint32_t(Stmt.Int(0)) : 0;
    } catch (const std::runtime_error& E) {
        m_LastError = E.what();
        return 0;
    }
}

bool CSimBdiStore::Received(const std::vector<int64_t>& Seqs)
{
    // An empty list succeeds without opening a transaction.
    if (Seqs.empty()) return true;
    try {
        // The deletions take effect together at Commit. A refusal part-way leaves the block before
        // that, so the caller must treat the whole batch as still stored.
        CSimDb::CTransaction Transaction(m_Db);
        // A number that is no longer in the table deletes no row and is not an error, so repeating
        // a batch does no harm.
        for (const int64_t Seq : Seqs)
            m_Db.Prepare(kDrop).Bind(1, Seq).Run();
        Transaction.Commit();
        return true;
    } catch (const std::runtime_error& E) {
        m_LastError = E.what();
        return false;
    }
}
