// Starting qmsim in the background for the tool tests.
#include "support/tools/QmsimChild.h"

#include "support/Loopback.h"

#include <gtest/gtest.h>

#include <fstream>

// Prepares and starts a background qmsim for tests. The fixture writes an account file, then
// starts the program with it on a loopback address, and a start counts only once the ready line
// appears. The program started last stays in the caller's pointer.
const std::map<std::string, std::string> SmallLogEnv = {{"QuillmorLogSizeKb", "64"}};

void WriteSimAccounts(const std::string& Path, const std::vector<SimAccount>& Accounts)
{
    std::ofstream Out(Path);
    Out << "file accounts; version 1; license 0; dataversion 0; minreadgroup 0;\n"
           "minwritegroup 0;\n{\n";
    for (size_t i = 0; i < Accounts.size(); ++i) {
        const SimAccount& A = Accounts[i];
        // Nodes are numbered from 1, so Accounts[0] becomes account[1].
        Out << "    node account[" << i + 1 << "] { string user=\"" << A.User
            << "\"; string password=\"" << A.Password << "\";";
        if (A.Group != 0) Out << " u32 group=" << A.Group << ";";
        Out << " }\n";
    }
    Out << "}\n";
}

std::string StartQmsim(const std::string& DataDir, const std::vector<std::string>& Args,
                       std::unique_ptr<CChildProcess>* SimP)
{
    return QmTest::ServeOnOwnLoopback([&](const std::string& A) {
        std::vector<std::string> All = {"--address", A, "--data-dir", DataDir};
        All.insert(All.end(), Args.begin(), Args.end());
        *SimP =
            std::make_unique<CChildProcess>(QMSIM_PATH, All, ChildSetup{SmallLogEnv, {}, {}, {}});
        if ((*SimP)->WaitForLine("qmsim: ready")) return true;
        // Another process holds a port on this address: try another one.
        EXPECT_EQ((*SimP)->Wait(), 1) << (*SimP)->Err();
        // The next attempt replaces the child in *SimP, and its destructor cleans up the old one.
        return false;
    });
}

void CQmsimTest::SetUp()
{
    // The account file must exist before the start, as its path goes on the command line.
    WriteSimAccounts(m_Dir.File("accounts.cfg"), {{"ops", OpsPw, 12}});
    m_Address = StartQmsim(m_Dir.File("sim"), {"--accounts", m_Dir.File("accounts.cfg")}, &m_SimP);
    // A fatal failure in SetUp keeps the test body from running without a simulator.
    ASSERT_FALSE(m_Address.empty());
}
