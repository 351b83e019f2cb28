// qmsim started as a background program on a loopback address of the test's own, with small
// log files.
#pragma once

#include "support/TempDir.h"
#include "support/tools/ChildProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The environment that keeps the log files of the tools small.
extern const std::map<std::string, std::string> SmallLogEnv;

// One account of an account file: user, password and user group (0: left out, so 12).
struct SimAccount
{
    std::string User;
    std::string Password;
    unsigned Group = 0;
};

// Writes an account file of these accounts at Path.
void WriteSimAccounts(const std::string& Path, const std::vector<SimAccount>& Accounts);

// Starts qmsim with --address, --data-dir DataDir and Args until it reports that it is ready
// (another address is tried when one is taken); the address, with the running program in
// *SimP, or empty when it never became ready.
std::string StartQmsim(const std::string& DataDir, const std::vector<std::string>& Args,
                       std::unique_ptr<CChildProcess>* SimP);

// A test with qmsim running in the background (StartQmsim) on a loopback address of its own,
// with the one account "ops" (password OpsPw, group 12), its data in the test's directory.
class CQmsimTest : public testing::Test
{
protected:
    static constexpr const char* OpsPw = "ops-Secret-1";

    void SetUp() override;

    TempDir m_Dir;
    std::unique_ptr<CChildProcess> m_SimP;
    std::string m_Address;
};
