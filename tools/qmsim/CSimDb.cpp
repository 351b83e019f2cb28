// A simulator database's SQLite connection: opening it owner-only, prepared statements and
// transactions.
#include "qmsim/CSimDb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// The file made owner-only before SQLite opens it: SQLite gives its journals the database's
// mode, so all of them are. A file there before is made owner-only too.
void MakeOwnerOnly(const std::string& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) throw std::runtime_error(Path + ": cannot be opened");
    const bool Ok = ::fchmod(Fd, 0600) == 0;
    ::close(Fd);
    if (!Ok) throw std::runtime_error(Path + ": cannot be made owner-only");
}

} // namespace

CSimDbStmt::~CSimDbStmt()
{
    sqlite3_reset(m_StmtP);
    sqlite3_clear_bindings(m_StmtP);
}

CSimDbStmt& CSimDbStmt::Bind(int Index, int64_t Value)
{
    if (sqlite3_bind_int64(m_StmtP, Index, Value) != SQLITE_OK) m_Db.Fail("bind");
    return *this;
}

CSimDbStmt& CSimDbStmt::Bind(int Index, std::string_view Text)
{
    if (sqlite3_bind_text(m_StmtP, Index, Text.data(), int(Text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        m_Db.Fail("bind");
    return *this;
}

CSimDbStmt& CSimDbStmt::BindBlob(int Index, const void* DataP, size_t Len)
{
    if (sqlite3_bind_blob(m_StmtP, Index, DataP, int(Len), SQLITE_TRANSIENT) != SQLITE_OK)
        m_Db.Fail("bind");
    return *this;
}

bool CSimDbStmt::Step()
{
    const int Rc = sqlite3_step(m_StmtP);
    if (Rc == SQLITE_ROW) return true;
    if (Rc == SQLITE_DONE) return false;
    m_Db.Fail("step");
}

void CSimDbStmt::Run()
{
    while (Step()) {
    }
}

std::string CSimDbStmt::Text(int Column) const
{
    const auto* TextP = reinterpret_cast<const char*>(sqlite3_column_text(m_StmtP, Column));
    return TextP ? std::string(TextP, size_t(sqlite3_column_bytes(m_StmtP, Column))) : "";
}

const uint8_t* CSimDbStmt::Blob(int Column) const
{
    return static_cast<const uint8_t*>(sqlite3_column_blob(m_StmtP, Column));
}

CSimDb::CSimDb(const std::string& Path, bool ReadOnly) : m_Path(Path)
{
    // No statistics of SQLite's allocations, which take a lock at every one. Refused (and left
    // as it is) once SQLite has started, as in a process that opened a database before.
    static const int Configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)Configured;
    if (!ReadOnly) MakeOwnerOnly(Path);
    const int Flags = ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(Path.c_str(), &m_DbP, Flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string Why = m_DbP ? sqlite3_errmsg(m_DbP) : "no memory";
        sqlite3_close(m_DbP);
        throw std::runtime_error(Path + ": " + Why);
    }
    sqlite3_busy_timeout(m_DbP, 1000);
    if (ReadOnly) return;
    // A simulator's database: the write-ahead log keeps a change to one append, and NORMAL
    // syncs only at checkpoints, so a crash of the machine (not of qmsim) may lose the last
    // changes but never corrupts the file.
    try {
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", "settings");
    } catch (const std::runtime_error&) {
        sqlite3_close(m_DbP);
        throw;
    }
}

CSimDb::~CSimDb()
{
    for (const auto& [Sql, StmtP] : m_Stmts)
        sqlite3_finalize(StmtP);
    sqlite3_close(m_DbP);
}

void CSimDb::Exec(const char* SqlP, const char* WhatP)
{
    if (sqlite3_exec(m_DbP, SqlP, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(WhatP);
}

CSimDbStmt CSimDb::Prepare(const std::string& Sql)
{
    auto It = m_Stmts.find(Sql);
    if (It == m_Stmts.end()) {
        sqlite3_stmt* StmtP = nullptr;
        if (sqlite3_prepare_v3(m_DbP, Sql.c_str(), int(Sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &StmtP, nullptr) != SQLITE_OK)
            Fail(Sql.c_str());
        It = m_Stmts.emplace(Sql, StmtP).first;
    }
    return CSimDbStmt(It->second, *this);
}

void CSimDb::Fail(const char* WhatP) const
{
    throw std::runtime_error(m_Path + ": " + WhatP + ": " + sqlite3_errmsg(m_DbP));
}

CSimDb::CTransaction::CTransaction(CSimDb& Db) : m_Db(Db)
{
    m_Db.Prepare("BEGIN IMMEDIATE").Run();
}

CSimDb::CTransaction::~CTransaction()
{
    if (!m_Done) sqlite3_exec(m_Db.m_DbP, "ROLLBACK", nullptr, nullptr, nullptr);
}

void CSimDb::CTransaction::Commit()
{
    m_Db.Prepare("COMMIT").Run();
    m_Done = true;
}
