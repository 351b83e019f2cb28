// CSimDb: one SQLite connection of a simulator's database, with statements prepared once and
// kept, parameters bound (never SQL made from a client's values), and transactions that leave
// nothing behind unless committed. A writable database is owner-only, its journals too.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CSimDb;

// A prepared statement, reset for its next use when the holder goes.
class CSimDbStmt
{
public:
    CSimDbStmt(sqlite3_stmt* StmtP, CSimDb& Db) : m_StmtP(StmtP), m_Db(Db) {}
    ~CSimDbStmt();
    CSimDbStmt(const CSimDbStmt&) = delete;
    CSimDbStmt& operator=(const CSimDbStmt&) = delete;

    // Parameters count from 1.
    CSimDbStmt& Bind(int Index, int64_t Value);
    CSimDbStmt& Bind(int Index, std::string_view Text);
    CSimDbStmt& BindBlob(int Index, const void* DataP, size_t Len);
    // True while a row is there; throws std::runtime_error on a failure.
    bool Step();
    // Runs a statement without rows.
    void Run();

    int64_t Int(int Column) const { return sqlite3_column_int64(m_StmtP, Column); }
    std::string Text(int Column) const;
    const uint8_t* Blob(int Column) const;
    size_t BlobLen(int Column) const { return size_t(sqlite3_column_bytes(m_StmtP, Column)); }

private:
    sqlite3_stmt* m_StmtP;
    CSimDb& m_Db;
};

class CSimDb
{
public:
    // Opens Path read-only, or read-write: then made owner-only before SQLite opens it (or
    // creates it), with a write-ahead log and synchronous NORMAL. Throws std::runtime_error when
    // it cannot be opened.
    CSimDb(const std::string& Path, bool ReadOnly);
    ~CSimDb();
    CSimDb(const CSimDb&) = delete;
    CSimDb& operator=(const CSimDb&) = delete;

    // Runs fixed SQL text (the schema, pragmas); WhatP names it in a failure.
    void Exec(const char* SqlP, const char* WhatP);
    // The statement of Sql, prepared on its first use and kept. Sql is always text of the
    // program's own.
    CSimDbStmt Prepare(const std::string& Sql);
    // The row id of the last row inserted.
    int64_t LastRowId() const { return sqlite3_last_insert_rowid(m_DbP); }

    const std::string& Path() const { return m_Path; }
    // Throws std::runtime_error naming the database, WhatP and SQLite's reason.
    [[noreturn]] void Fail(const char* WhatP) const;

    // Begins a transaction that rolls back unless committed.
    class CTransaction
    {
    public:
        explicit CTransaction(CSimDb& Db);
        ~CTransaction();
        CTransaction(const CTransaction&) = delete;
        CTransaction& operator=(const CTransaction&) = delete;
        void Commit();

    private:
        CSimDb& m_Db;
        bool m_Done = false;
    };

private:
    std::string m_Path;
    sqlite3* m_DbP = nullptr;
    std::map<std::string, sqlite3_stmt*> m_Stmts;
};
