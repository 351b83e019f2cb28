// CSimDpiDb: one SQLite connection of the provisioning database, with statements prepared once
// and parameters bound (never SQL made from a client's values), and transactions that leave
// nothing behind when a change is refused.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CSimDpiDb;

// A prepared statement, reset for its next use when the holder goes.
class CSimDpiStmt
{
public:
    CSimDpiStmt(sqlite3_stmt* StmtP, CSimDpiDb& Db) : m_StmtP(StmtP), m_Db(Db) {}
    ~CSimDpiStmt();
    CSimDpiStmt(const CSimDpiStmt&) = delete;
    CSimDpiStmt& operator=(const CSimDpiStmt&) = delete;

    // Parameters count from 1.
    CSimDpiStmt& Bind(int Index, int64_t Value);
    CSimDpiStmt& Bind(int Index, std::string_view Text);
    CSimDpiStmt& BindBlob(int Index, const void* DataP, size_t Len);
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
    CSimDpiDb& m_Db;
};

class CSimDpiDb
{
public:
    // Opens Path (read-only, or made owner-only when missing). Throws std::runtime_error when it
    // cannot be opened.
    CSimDpiDb(const std::string& Path, bool ReadOnly);
    ~CSimDpiDb();
    CSimDpiDb(const CSimDpiDb&) = delete;
    CSimDpiDb& operator=(const CSimDpiDb&) = delete;

    // Runs fixed SQL text (the schema, pragmas); WhatP names it in a failure.
    void Exec(const char* SqlP, const char* WhatP);
    // The statement of Sql, prepared on its first use and kept. Sql is always text of the
    // program's own.
    CSimDpiStmt Prepare(const std::string& Sql);

    const std::string& Path() const { return m_Path; }
    [[noreturn]] void Fail(const char* WhatP) const;

    // Begins a transaction that rolls back unless committed.
    class CTransaction
    {
    public:
        explicit CTransaction(CSimDpiDb& Db);
        ~CTransaction();
        CTransaction(const CTransaction&) = delete;
        CTransaction& operator=(const CTransaction&) = delete;
        void Commit();

    private:
        CSimDpiDb& m_Db;
        bool m_Done = false;
    };

private:
    std::string m_Path;
    sqlite3* m_DbP = nullptr;
    std::map<std::string, sqlite3_stmt*> m_Stmts;
};
