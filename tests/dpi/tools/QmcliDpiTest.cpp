// qmcli dpi run as a user would: arguments and records checked before anything connects
// (secrets never taken from the command line), and a refusal of the simulator as a failure with
// its code.
#include "support/TempDir.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* OpsPw = "ops-Secret-1";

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

class QmcliDpi : public testing::Test
{
protected:
    // qmcli -H Host -m Core -u ops [--json] dpi Args, with the password and Env in the
    // environment.
    QmcliResult Dpi(const std::vector<std::string>& Args, bool Json = false,
                    const std::map<std::string, std::string>& Env = {},
                    const std::string& Host = "127.0.0.1") const
    {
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

    TempDir m_Dir;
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

} // namespace
