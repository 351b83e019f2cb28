// The billing records' database: its schema, and each statement bound and stepped.
#include "qmsim/services/bdi/CSimBdiStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr const char* kColumns =
    "activity, module, msn, bits, at, paddr, gaddr, flags, code, dst, src, msg, event";

// Resets the statement when the scope ends, so that it can be stepped again.
struct Reset
{
    sqlite3_stmt* StmtP;
    ~Reset()
    {
        sqlite3_reset(StmtP);
        sqlite3_clear_bindings(StmtP);
    }
};

void BindText(sqlite3_stmt* StmtP, int Index, const std::string& Text)
{
    sqlite3_bind_text(StmtP, Index, Text.data(), int(Text.size()), SQLITE_TRANSIENT);
}

std::string Column(sqlite3_stmt* StmtP, int Index)
{
    const auto* TextP = reinterpret_cast<const char*>(sqlite3_column_text(StmtP, Index));
    return TextP ? std::string(TextP, size_t(sqlite3_column_bytes(StmtP, Index))) : std::string();
}

// The file made owner-only before SQLite opens it; its journals take its mode.
void MakeOwnerOnly(const std::string& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) throw std::runtime_error("cannot open " + Path);
    const bool Ok = ::fchmod(Fd, 0600) == 0;
    ::close(Fd);
    if (!Ok) throw std::runtime_error("cannot make " + Path + " owner-only");
}

} // namespace

CSimBdiStore::CSimBdiStore(const std::string& Path)
{
    MakeOwnerOnly(Path);
    if (sqlite3_open_v2(Path.c_str(), &m_DbP, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        const std::string Reason = m_DbP ? sqlite3_errmsg(m_DbP) : "out of memory";
        sqlite3_close(m_DbP);
        throw std::runtime_error("cannot open " + Path + ": " + Reason);
    }
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(kSchema);
        m_AddP = Prepare((std::string("INSERT INTO records (") + kColumns +
                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .c_str());
        m_PendingP =
            Prepare((std::string("SELECT seq, ") + kColumns + " FROM records ORDER BY seq LIMIT ?")
                        .c_str());
        m_CountP = Prepare("SELECT COUNT(*) FROM records");
        m_DropP = Prepare("DELETE FROM records WHERE seq = ?");
    } catch (...) {
        Close();
        throw;
    }
}

CSimBdiStore::~CSimBdiStore()
{
    Close();
}

void CSimBdiStore::Close()
{
    for (sqlite3_stmt* StmtP : {m_AddP, m_PendingP, m_CountP, m_DropP})
        sqlite3_finalize(StmtP);
    m_AddP = m_PendingP = m_CountP = m_DropP = nullptr;
    sqlite3_close(m_DbP);
    m_DbP = nullptr;
}

sqlite3_stmt* CSimBdiStore::Prepare(const char* SqlP)
{
    sqlite3_stmt* StmtP = nullptr;
    if (sqlite3_prepare_v2(m_DbP, SqlP, -1, &StmtP, nullptr) != SQLITE_OK)
        throw std::runtime_error("billing database: " + LastError());
    return StmtP;
}

void CSimBdiStore::Exec(const char* SqlP)
{
    sqlite3_stmt* StmtP = Prepare(SqlP);
    const int Rc = sqlite3_step(StmtP);
    sqlite3_finalize(StmtP);
    if (Rc != SQLITE_DONE && Rc != SQLITE_ROW)
        throw std::runtime_error("billing database: " + LastError());
}

std::string CSimBdiStore::LastError() const
{
    return sqlite3_errmsg(m_DbP);
}

int64_t CSimBdiStore::Add(const BdiRecordSrc& R)
{
    const Reset Done{m_AddP};
    const BdiRecord& H = R.Head;
    int Index = 1;
    for (const int64_t Value : {int64_t(H.Activity), int64_t(H.Module), int64_t(H.Msn),
                                int64_t(H.MsgBitCnt), int64_t(H.Timestamp), int64_t(H.PAddr),
                                int64_t(H.GAddr), int64_t(H.Flags), int64_t(H.Code)})
        sqlite3_bind_int64(m_AddP, Index++, Value);
    for (const std::string* TextP : {&R.Dst, &R.Src, &R.Msg, &R.Event})
        BindText(m_AddP, Index++, *TextP);
    if (sqlite3_step(m_AddP) != SQLITE_DONE) return 0;
    return sqlite3_last_insert_rowid(m_DbP);
}

std::vector<SimBdiStored> CSimBdiStore::Pending(uint32_t Max)
{
    const Reset Done{m_PendingP};
    sqlite3_bind_int64(m_PendingP, 1, Max);
    std::vector<SimBdiStored> Out;
    while (sqlite3_step(m_PendingP) == SQLITE_ROW) {
        SimBdiStored S;
        S.Seq = sqlite3_column_int64(m_PendingP, 0);
        BdiRecord& H = S.Record.Head;
        H.SequenceNum = uint64_t(S.Seq);
        H.Activity = uint32_t(sqlite3_column_int64(m_PendingP, 1));
        H.Module = uint8_t(sqlite3_column_int64(m_PendingP, 2));
        H.Msn = uint8_t(sqlite3_column_int64(m_PendingP, 3));
        H.MsgBitCnt = uint16_t(sqlite3_column_int64(m_PendingP, 4));
        H.Timestamp = uint32_t(sqlite3_column_int64(m_PendingP, 5));
        H.PAddr = uint32_t(sqlite3_column_int64(m_PendingP, 6));
        H.GAddr = uint32_t(sqlite3_column_int64(m_PendingP, 7));
        H.Flags = uint16_t(sqlite3_column_int64(m_PendingP, 8));
        H.Code = uint16_t(sqlite3_column_int64(m_PendingP, 9));
        S.Record.Dst = Column(m_PendingP, 10);
        S.Record.Src = Column(m_PendingP, 11);
        S.Record.Msg = Column(m_PendingP, 12);
        S.Record.Event = Column(m_PendingP, 13);
        Out.push_back(std::move(S));
    }
    return Out;
}

uint32_t CSimBdiStore::PendingCount()
{
    const Reset Done{m_CountP};
    return sqlite3_step(m_CountP) == SQLITE_ROW ? uint32_t(sqlite3_column_int64(m_CountP, 0)) : 0;
}

bool CSimBdiStore::Received(const std::vector<int64_t>& Seqs)
{
    if (Seqs.empty()) return true;
    if (sqlite3_exec(m_DbP, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool Ok = true;
    for (const int64_t Seq : Seqs) {
        const Reset Done{m_DropP};
        sqlite3_bind_int64(m_DropP, 1, Seq);
        Ok = Ok && sqlite3_step(m_DropP) == SQLITE_DONE;
    }
    sqlite3_exec(m_DbP, Ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return Ok;
}
