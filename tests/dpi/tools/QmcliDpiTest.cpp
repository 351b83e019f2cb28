// qmcli dpi run as a user would against qmsim running in the background: arguments and records
// checked before anything connects (secrets never taken from the command line); the simulator's
// population read, records added from options and secret files, read into a record file, edited
// and put back (a stale one refused), devices swapped and paged through; and the example
// program dpi-provision against it.
#include "support/ExampleRun.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

bool Has(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

// A configuration file holding one record's values.
std::string RecordFile(const std::string& Values)
{
    return "file record;\nversion 1;\nminreadgroup 1;\nminwritegroup 1;\ndataversion 1;\n"
           "license 1;\n{\n" +
           Values + "\n}\n";
}

class QmcliDpi : public CQmsimTest
{
protected:
    // qmcli -H Host -m Core -u ops [--json] dpi Args, with the password and Env in the
    // environment.
    QmcliResult Dpi(const std::vector<std::string>& Args, bool Json = false,
                    const std::map<std::string, std::string>& Env = {}, std::string Host = "") const
    {
        if (Host.empty()) Host = m_Address;
        QmcliRun Run;
        Run.Env = SmallLogEnv;
        Run.Env["QUILLMOR_PASSWORD"] = OpsPw;
        Run.Env.insert(Env.begin(), Env.end());
        Run.Dir = m_Dir.Path();
        std::vector<std::string> All = {"-H", Host, "-m", "Core", "-u", "ops"};
        if (Json) All.push_back("--json");
        All.push_back("dpi");
        All.insert(All.end(), Args.begin(), Args.end());
        return Run(All);
    }
    std::string WriteFile(const std::string& Name, const std::string& Text) const
    {
        const std::string Path = m_Dir.File(Name);
        std::ofstream(Path) << Text;
        return Path;
    }
};

TEST_F(QmcliDpi, ArgumentsAreCheckedBeforeConnecting)
{
    const struct
    {
        std::vector<std::string> Args;
        std::string Message;
    } Cases[] = {
        {{"get-device", "4294967296"}, "PADDR: a 32-bit number, not '4294967296'"},
        {{"get-device"}, "PADDR is required"},
        {{"swap-devices", "1"}, "PADDRB is required"},
        {{"add-device", "--Priority", "256"}, "--Priority: a number from 0 to 255, not '256'"},
        {{"add-device", "--LastName", "0123456789abcdef"},
         "--LastName: a text of at most 15 characters"},
        {{"add-device", "--IsAddr", "1,x"}, "--IsAddr: up to 16 numbers"},
        // Secrets are never options.
        {{"add-account", "--Password", "pw"}, "--Password"},
        {{"add-device", "--OtaPrgPw", "3132"}, "--OtaPrgPw"},
        {{"devices", "--page", "0"}, "--page"},
        {{"get-no-such-thing"}, "get-no-such-thing"},
    };
    // Nothing listens there: a command that tried to connect would fail with exit code 3.
    for (const auto& C : Cases) {
        const QmcliResult R = Dpi(C.Args, false, {}, "127.0.0.1:1");
        EXPECT_EQ(R.ExitCode, 2) << C.Args[0] << ": " << R.Err;
        EXPECT_TRUE(Has(R.Err, C.Message)) << R.Err;
    }
}

TEST_F(QmcliDpi, ARecordThatCannotBeMadeFailsBeforeConnecting)
{
    const std::string Bad = WriteFile("bad.cfg", RecordFile("u32 Colour=3;"));
    const QmcliResult R = Dpi({"add-device", "--record", Bad}, true, {}, "127.0.0.1:1");
    EXPECT_EQ(R.ExitCode, 1) << R.Err;
    const nlohmann::json Error = R.Json()["error"];
    EXPECT_EQ(Error["message"], "DpiDevice Colour: no such field");
    EXPECT_EQ(Error["field"], "Colour");

    const std::string Long = WriteFile("long.pw", std::string(40, 'x') + "\n");
    const QmcliResult L = Dpi({"add-account", "--Password-file", Long}, true, {}, "127.0.0.1:1");
    EXPECT_EQ(L.ExitCode, 1) << L.Err;
    EXPECT_TRUE(Has(L.Json()["error"]["message"], "Password must be a text of at most 31"));

    const QmcliResult E =
        Dpi({"add-device"}, true, {{"QUILLMOR_DPI_OTAPRGPW", "not hex"}}, "127.0.0.1:1");
    EXPECT_EQ(E.ExitCode, 1) << E.Err;
    EXPECT_TRUE(Has(E.Json()["error"]["message"], "QUILLMOR_DPI_OTAPRGPW: OtaPrgPw must be"));
}

TEST_F(QmcliDpi, TheSimulatorsRecordsAreReadChangedAndPutBack)
{
    const nlohmann::json Seeded = Dpi({"get-device", "3001"}, true).Json();
    ASSERT_EQ(Seeded["rows"].size(), 1u);
    EXPECT_EQ(Seeded["rows"][0]["LastName"], "Moss");
    EXPECT_EQ(Dpi({"get-num-devices"}).Out, "4\n");

    // An account with a password from a file, shown masked.
    const std::string Pw = WriteFile("pw.txt", "acct-Pw-9\n");
    ASSERT_EQ(Dpi({"add-account", "--AccountId", "10", "--Name", "Depot", "--Password-file", Pw})
                  .ExitCode,
              0);
    const QmcliResult Account = Dpi({"get-account", "10"});
    EXPECT_TRUE(Has(Account.Out, "Name: Depot\nPassword: ********\n")) << Account.Out;
    EXPECT_FALSE(Has(Account.Out, "acct-Pw-9"));
    EXPECT_TRUE(Has(Dpi({"get-account", "10", "--show-secrets"}).Out, "Password: acct-Pw-9\n"));

    // A device of it, read into a record file, edited and put back; the old file is stale.
    ASSERT_EQ(Dpi({"add-device", "--DeviceId", "500", "--AcctKey", "10", "--LastName", "Zed",
                   "--Mode", "DevModeType_StandBy"})
                  .ExitCode,
              0);
    const std::string Saved = m_Dir.File("500.cfg");
    ASSERT_EQ(Dpi({"get-device", "500", "-o", Saved}).ExitCode, 0);
    const QmcliResult Put = Dpi({"put-device", "--record", Saved, "--FirstName", "Ann"});
    EXPECT_EQ(Put.ExitCode, 0) << Put.Err;
    const QmcliResult Stale = Dpi({"put-device", "--record", Saved}, true);
    EXPECT_EQ(Stale.ExitCode, 1);
    EXPECT_EQ(Stale.Json()["error"]["name"], "RowStale");
    EXPECT_TRUE(Has(Dpi({"get-device-from-lname", "zed"}).Out, "FirstName: Ann\n"));

    // Swapped with a seeded device, then all devices page by page.
    ASSERT_EQ(Dpi({"swap-devices", "500", "3004"}).ExitCode, 0);
    EXPECT_EQ(Dpi({"get-device", "500"}, true).Json()["rows"][0]["LastName"], "Lindqvist");
    const nlohmann::json All = Dpi({"devices", "--page", "2"}, true).Json();
    EXPECT_EQ(All["rows"].size(), 5u);
    EXPECT_EQ(All["pageRequests"], 3);
    EXPECT_EQ(All["rows"][0]["DeviceId"], 500); // in address order

    // The server's rules come back as its codes.
    const QmcliResult Granted = Dpi({"del-device", "3001"});
    EXPECT_EQ(Granted.ExitCode, 1);
    EXPECT_TRUE(Has(Granted.Err, "DevNotInStandBy (0x4100050C)")) << Granted.Err;
}

#ifdef DPI_PROVISION_PATH
TEST_F(QmcliDpi, TheProvisionExampleWorksAgainstTheSimulator)
{
    const QmTest::ExampleRun R =
        QmTest::RunExample(DPI_PROVISION_PATH, "-w 20 " + m_Address + " ops 20 700 Yoon", OpsPw);
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_EQ(R.Output, "device 700: Yoon, account 20, serial SN700\ndone\n");
    EXPECT_EQ(Dpi({"get-num-devices-for-acct", "20"}).Out, "1\n");
}
#endif

} // namespace
