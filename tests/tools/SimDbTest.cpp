// The simulator's SQLite layer: a writable database and its journals owner-only whatever the
// umask, transactions that leave nothing behind unless committed, bound text stored as it is,
// and read-only connections that neither make a file nor write.
#include "qmsim/CSimDb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// These tests run CSimDb against real database files in temporary directories and look at the
// result from outside, through file modes, and from inside, through row counts. Most work on a
// table t with one text column v, which a test has to create before it calls Insert or Rows.
// DbModeOf gives 0xFFFFFFFF when stat fails, a value no masked mode can equal, so a missing file
// also fails a comparison with 0600.
uint32_t DbModeOf(const std::string& Path)
{
    struct stat St
    {
    };
    return ::stat(Path.c_str(), &St) == 0 ? uint32_t(St.st_mode & 07777) : 0xFFFFFFFF;
}

// The process's umask for one test, put back after it.
class CUmask
{
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so without the destructor later tests would inherit it.
    explicit CUmask(mode_t Mask) : m_Old(::umask(Mask)) {}
    ~CUmask() { ::umask(m_Old); }

private:
    mode_t m_Old;
};

// COUNT(*) gives a row even for an empty table, so -1 means that the query gave none, not that
// there are no rows.
int64_t Rows(CSimDb& Db)
{
    CSimDbStmt Stmt = Db.Prepare("SELECT COUNT(*) FROM t");
    return Stmt.Step() ? Stmt.Int(0) : -1;
}

// Outside a CTransaction, SQLite commits the insert on its own.
void Insert(CSimDb& Db, std::string_view Value)
{
    Db.Prepare("INSERT INTO t (v) VALUES (?1)").Bind(1, Value).Run();
}

TEST(SimDb, TheDatabaseAndItsJournalsAreOwnerOnly)
{
    // A mask of 0 removes no permission bits, so the 0600 expected below has to come from CSimDb
    // itself.
    const CUmask Open(0);
    for (const bool Before : {false, true}) {
        TempDir Dir;
        const std::string Path = Dir.File("sim.db");
        if (Before) {
            std::ofstream(Path).flush();
            // The file there before gets a known mode that others can read, which opening it has
            // to narrow.
            ASSERT_EQ(::chmod(Path.c_str(), 0644), 0);
        }
        CSimDb Db(Path, false);
        Db.Exec("CREATE TABLE t (v TEXT)", "schema");
        CSimDb::CTransaction Transaction(Db);
        Insert(Db, "row");
        Transaction.Commit();
        // Db is still open here on purpose: SQLite normally removes the -wal and -shm files when
        // the last connection closes.
        for (const char* SuffixP : {"", "-wal", "-shm"})
            EXPECT_EQ(DbModeOf(Path + SuffixP), 0600u)
                << SuffixP << (Before ? " (there before)" : "");
    }
}

TEST(SimDb, ATransactionLeavesNothingUnlessCommitted)
{
    TempDir Dir;
    CSimDb Db(Dir.File("sim.db"), false);
    Db.Exec("CREATE TABLE t (v TEXT)", "schema");
    {
        CSimDb::CTransaction Transaction(Db);
        Insert(Db, "left");
    }
    // Leaving the block destroyed the transaction without a Commit, which took the row back.
    EXPECT_EQ(Rows(Db), 0);
    try {
        CSimDb::CTransaction Transaction(Db);
        Insert(Db, "refused");
        // Preparing this throws, so Commit is skipped and unwinding destroys the transaction along
        // with its row.
        Db.Prepare("INSERT INTO missing VALUES (1)").Run();
        Transaction.Commit();
        ADD_FAILURE() << "a statement on a missing table was prepared";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find(Db.Path()), std::string::npos) << E.what();
    }
    EXPECT_EQ(Rows(Db), 0);
    {
        CSimDb::CTransaction Transaction(Db);
        Insert(Db, "kept");
        Transaction.Commit();
    }
    EXPECT_EQ(Rows(Db), 1);
}

TEST(SimDb, BoundTextIsStoredAsItIs)
{
    TempDir Dir;
    CSimDb Db(Dir.File("sim.db"), false);
    Db.Exec("CREATE TABLE t (v TEXT)", "schema");
    // The explicit length 10 keeps the text after the zero byte; without it the string would end
    // at "nul".
    const std::string Values[] = {"O'Brien", "x'); DROP TABLE t; --", "\"a\" OR 1=1",
                                  std::string("nul\0inside", 10), "%_*"};
    for (const std::string& Value : Values)
        Insert(Db, Value);
    ASSERT_EQ(Rows(Db), int64_t(std::size(Values)));
    for (const std::string& Value : Values) {
        CSimDbStmt Stmt = Db.Prepare("SELECT v FROM t WHERE v = ?1");
        Stmt.Bind(1, Value);
        ASSERT_TRUE(Stmt.Step()) << Value;
        EXPECT_EQ(Stmt.Text(0), Value);
        // Compared as plain text, each value finds just its own row.
        EXPECT_FALSE(Stmt.Step()) << Value << " matched another row";
    }
}

TEST(SimDb, AReadOnlyConnectionNeitherMakesTheFileNorWrites)
{
    TempDir Dir;
    const std::string Path = Dir.File("sim.db");
    EXPECT_THROW(CSimDb(Path, true), std::runtime_error);
    // 0xFFFFFFFF means stat found no file.
    EXPECT_EQ(DbModeOf(Path), 0xFFFFFFFF) << "made by a read-only open";
    {
        // The block closes the writer before the reader opens the file.
        CSimDb Writer(Path, false);
        Writer.Exec("CREATE TABLE t (v TEXT)", "schema");
        Insert(Writer, "written");
    }
    CSimDb Reader(Path, true);
    EXPECT_THROW(Insert(Reader, "refused"), std::runtime_error);
    EXPECT_EQ(Rows(Reader), 1);
}

} // namespace
