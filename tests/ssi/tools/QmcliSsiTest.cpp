// qmcli ssi run as a user would against qmsim running in the background: the system values,
// control commands and error texts in text and JSON, refusals with their codes, a system file
// fetched, edited and put back, locks, identifiers and deletion, test alarms raised, listed and
// cleared, watching until interrupted or a count, the password change, backup and restore,
// command lines that are refused, and requests failed by qmsim's fault file (--faults), which
// SIGHUP reads again.
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>

namespace {

constexpr const char* OpsPw = "ops-Secret-1";
constexpr const char* AgentPw = "agent-Pw-22";
constexpr const char* PwPw = "first-Pw-333";

bool Has(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

class QmcliSsi : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSimAccounts(m_Dir.File("accounts.cfg"),
                         {{"ops", OpsPw, 12}, {"agent", AgentPw, 2}, {"pw", PwPw}});
        std::vector<std::string> Args = {"--accounts", m_Dir.File("accounts.cfg")};
        Args.insert(Args.end(), m_SimArgs.begin(), m_SimArgs.end());
        m_Address = StartQmsim(m_Dir.File("sim"), Args, &m_SimP);
        ASSERT_FALSE(m_Address.empty());
    }

    // qmcli -H <simulator> -u User ssi Args, with the password in the environment.
    QmcliResult Ssi(const std::vector<std::string>& Args, const std::string& User = "ops",
                    const std::string& Password = OpsPw,
                    const std::map<std::string, std::string>& Env = {}) const
    {
        QmcliRun Run;
        Run.Env = SmallLogEnv;
        Run.Env["QUILLMOR_PASSWORD"] = Password;
        Run.Env.insert(Env.begin(), Env.end());
        Run.Dir = m_Dir.Path();
        return Run(Command(Args, User));
    }
    std::vector<std::string> Command(const std::vector<std::string>& Args,
                                     const std::string& User = "ops") const
    {
        std::vector<std::string> All = {"-H", m_Address, "-u", User};
        if (!Args.empty() && Args[0] == "--json") All.push_back("--json");
        All.push_back("ssi");
        for (const std::string& A : Args)
            if (A != "--json") All.push_back(A);
        return All;
    }
    // qmcli ssi Args started in the background.
    std::unique_ptr<CChildProcess> Background(const std::vector<std::string>& Args) const
    {
        std::map<std::string, std::string> Env = SmallLogEnv;
        Env["QUILLMOR_PASSWORD"] = OpsPw;
        return std::make_unique<CChildProcess>(QMCLI_PATH, Command(Args),
                                               ChildSetup{Env, {}, m_Dir.Path()});
    }

    TempDir m_Dir;
    // More of qmsim's options.
    std::vector<std::string> m_SimArgs;
    std::unique_ptr<CChildProcess> m_SimP;
    std::string m_Address;
};

struct CommandCase
{
    std::vector<std::string> Args;
    std::string Text;    // a part of the text output
    std::string JsonKey; // a member of the JSON result
    nlohmann::json JsonValue;

    friend void PrintTo(const CommandCase& C, std::ostream* OutP)
    {
        for (const std::string& A : C.Args)
            *OutP << A << ' ';
    }
};

TEST_F(QmcliSsi, ValueAndControlCommandsInTextAndJson)
{
    const CommandCase Cases[] = {
        {{"index"}, "computer index 1\n", "computerIndex", 1},
        {{"compat"}, "compatibility number 2\n", "compatibilityNumber", 2},
        {{"group"}, "user group 12 (UserGroup_Root)\n", "name", "UserGroup_Root"},
        {{"errtext", "0x41200000"},
         "0x41200000: File locked by another session.\n",
         "text",
         "File locked by another session."},
        {{"errtext", "32767"}, "0x00007FFF: Unknown Error\n", "code", 32767},
        {{"pause"}, "pause: done\n", "command", "pause"},
        {{"resume"}, "resume: done\n", "result", "Success"},
        {{"files", "uid", "system"}, "system: uid 0x", "file", "system"},
        {{"alarms", "list"}, "no alarms\n", "alarms", nlohmann::json::array()},
    };
    for (const CommandCase& C : Cases) {
        const QmcliResult Text = Ssi(C.Args);
        EXPECT_EQ(Text.ExitCode, 0) << C.Args[0] << ": " << Text.Err;
        EXPECT_TRUE(Has(Text.Out, C.Text)) << Text.Out;
        EXPECT_EQ(Text.Err, "");
        std::vector<std::string> JsonArgs = {"--json"};
        JsonArgs.insert(JsonArgs.end(), C.Args.begin(), C.Args.end());
        const QmcliResult Json = Ssi(JsonArgs);
        ASSERT_EQ(Json.ExitCode, 0) << C.Args[0] << ": " << Json.Out << Json.Err;
        EXPECT_EQ(Json.Json()[C.JsonKey], C.JsonValue) << Json.Out;
    }
    // The agent's own group.
    EXPECT_TRUE(Has(Ssi({"group"}, "agent", AgentPw).Out, "user group 2 (UserGroup_Agent)"));
}

struct RefusalCase
{
    std::vector<std::string> Args;
    std::string Message;
    int64_t Code; // 0: no code in the JSON error
};

TEST_F(QmcliSsi, RefusalsExitWith1AndNameTheirCode)
{
    const RefusalCase Cases[] = {
        {{"failback"}, "failback: FallbackNotPossible (0x41200021)", 0x41200021},
        {{"files", "get", "nosuch"}, "files get: FileNotFound (0x41200001)", 0x41200001},
        {{"files", "release", "system"}, "files release: FileNotLocked (0x41200002)", 0x41200002},
        {{"files", "delete", "status"}, "files delete: AccessDenied (0x41200013)", 0x41200013},
        {{"alarms", "clear", "0x80000001", "System", "0"},
         "alarms clear: AlarmNotFound (0x41200006)",
         0x41200006},
        {{"alarms", "clear", "nonsense"}, "an alarm is given as its 12-digit key", 0},
        {{"alarms", "test", "severe"}, "level 'severe': one of Clear, Info", 0},
        {{"errtext", "-1"}, "errtext: errorCode must be non-negative.", 0},
        {{"backup", "../outside"}, "backup failed: AccessDenied (0x41200013)", 0x41200013},
        {{"backup", "b", "--modules", "Core,Nowhere"}, "--modules 'Core,Nowhere'", 0},
    };
    for (const RefusalCase& C : Cases) {
        const QmcliResult Text = Ssi(C.Args);
        EXPECT_EQ(Text.ExitCode, 1) << C.Message;
        EXPECT_TRUE(Has(Text.Err, "qmcli: " + C.Message)) << Text.Err;
        std::vector<std::string> JsonArgs = {"--json"};
        JsonArgs.insert(JsonArgs.end(), C.Args.begin(), C.Args.end());
        const QmcliResult Json = Ssi(JsonArgs);
        EXPECT_EQ(Json.ExitCode, 1);
        const nlohmann::json Doc = Json.Json();
        EXPECT_TRUE(Has(Doc["error"]["message"].get<std::string>(), C.Message)) << Json.Out;
        if (C.Code) {
            EXPECT_EQ(Doc["error"]["code"], C.Code) << C.Message;
        }
    }
    // The wrong password never reaches a command.
    const QmcliResult Wrong = Ssi({"index"}, "ops", "not-it");
    EXPECT_EQ(Wrong.ExitCode, 1);
    EXPECT_TRUE(Has(Wrong.Err, "connection failed: BadAccount (0x41100203)")) << Wrong.Err;
}

TEST_F(QmcliSsi, ASystemFileIsFetchedEditedAndPutBack)
{
    const QmcliResult Get = Ssi({"files", "get", "system", "-o", "system.txt"});
    ASSERT_EQ(Get.ExitCode, 0) << Get.Err;
    EXPECT_EQ(Get.Out, "wrote system.txt (text) from system file system\n");
    std::string Text = FileText(m_Dir.File("system.txt"));
    ASSERT_TRUE(Has(Text, "DataVersion 1;")) << Text;
    // The edit: a value at the start of the root node.
    Text.insert(Text.find("{\n") + 2, "    string motd=\"edited with qmcli\";\n");
    std::ofstream(m_Dir.File("system.txt")) << Text;

    const QmcliResult Put = Ssi({"files", "put", "system.txt"});
    ASSERT_EQ(Put.ExitCode, 0) << Put.Err;
    EXPECT_EQ(Put.Out, "stored system file system from system.txt\n");
    // Stored again from the same copy: its data version is the old one now.
    const QmcliResult Stale = Ssi({"files", "put", "system.txt"});
    EXPECT_EQ(Stale.ExitCode, 1);
    EXPECT_TRUE(Has(Stale.Err, "files put: InterlockFail (0x41200009)")) << Stale.Err;

    const QmcliResult Again = Ssi({"--json", "files", "get", "system"});
    ASSERT_EQ(Again.ExitCode, 0) << Again.Err;
    const nlohmann::json Doc = Again.Json();
    EXPECT_EQ(Doc["header"]["dataVersion"], 2);
    EXPECT_TRUE(Has(Doc["text"].get<std::string>(), "string motd=\"edited with qmcli\";"));
    EXPECT_TRUE(
        Has(Ssi({"files", "get", "system"}).Out, "    string motd=\"edited with qmcli\";\n"));

    // A new file from an image under another name, and its deletion.
    ASSERT_EQ(Ssi({"files", "get", "system", "--image", "-o", "copy.img"}).ExitCode, 0);
    const QmcliResult PutCopy = Ssi({"--json", "files", "put", "copy.img", "--name", "copy"});
    ASSERT_EQ(PutCopy.ExitCode, 0) << PutCopy.Err;
    EXPECT_EQ(PutCopy.Json()["file"], "copy");
    EXPECT_EQ(Ssi({"files", "delete", "copy"}).Out, "system file copy deleted\n");
    EXPECT_EQ(Ssi({"files", "get", "copy"}).ExitCode, 1);
}

TEST_F(QmcliSsi, ALockBelongsToTheSessionThatTookIt)
{
    const QmcliResult Get = Ssi({"files", "get", "computers", "--lock", "-o", "computers.txt"});
    ASSERT_EQ(Get.ExitCode, 0) << Get.Err;
    EXPECT_EQ(Ssi({"--json", "files", "lock", "system"}).Json()["done"], "locked");
    // Each qmcli run is a session of its own: the locks above are not this run's, and the
    // server holds them while it keeps the ended sessions for resumption.
    for (const std::vector<std::string>& Args :
         {std::vector<std::string>{"files", "put", "computers.txt", "--unlock"},
          {"files", "lock", "system"},
          {"files", "release", "computers"}}) {
        const QmcliResult R = Ssi(Args);
        EXPECT_EQ(R.ExitCode, 1) << Args[1];
        EXPECT_TRUE(Has(R.Err, "FileLocked (0x41200000)")) << R.Err;
    }
}

TEST_F(QmcliSsi, TestAlarmsAreRaisedListedAndCleared)
{
    EXPECT_EQ(Ssi({"alarms", "test", "critical"}).Out, "raised a test alarm of level Critical\n");
    ASSERT_EQ(Ssi({"alarms", "test", "2"}).ExitCode, 0);
    const QmcliResult List = Ssi({"alarms", "list"});
    ASSERT_EQ(List.ExitCode, 0) << List.Err;
    EXPECT_TRUE(std::regex_search(List.Out, std::regex("^0x80000004  System/0  Critical  x1  "
                                                       "created [0-9]+ changed [0-9]+\n")))
        << List.Out;
    EXPECT_TRUE(Has(List.Out, "0x80000002  System/0  Minor  x1")) << List.Out;
    const nlohmann::json Doc = Ssi({"--json", "alarms", "list"}).Json();
    ASSERT_EQ(Doc["alarms"].size(), 2u);
    EXPECT_EQ(Doc["alarms"][0]["code"], 2147483652); // listed without sign

    EXPECT_EQ(Ssi({"alarms", "clear", "0x80000004", "system", "0"}).Out,
              "cleared alarm 0x80000004 System/0\n");
    EXPECT_EQ(Ssi({"alarms", "clear", "800000020000"}).Out, "cleared alarm 0x80000002 System/0\n");
    EXPECT_EQ(Ssi({"alarms", "list"}).Out, "no alarms\n");
}

TEST_F(QmcliSsi, WatchShowsEventsUntilInterrupted)
{
    auto WatchP = Background({"watch", "files", "alarms"});
    ASSERT_TRUE(WatchP->WaitForLine("watching files, alarms (Ctrl-C ends)\n")) << WatchP->Err();
    // Watching files begins with the state of every file.
    ASSERT_TRUE(WatchP->WaitForLine("FileEvent: system FileMon v1\n")) << WatchP->Out();
    ASSERT_EQ(Ssi({"alarms", "test", "minor"}).ExitCode, 0);
    ASSERT_EQ(Ssi({"files", "lock", "system"}).ExitCode, 0);
    EXPECT_TRUE(WatchP->WaitForLine("AlarmEvent: 0x80000002 System/0 Minor x1 (created "))
        << WatchP->Out();
    EXPECT_TRUE(WatchP->WaitForLine("FileEvent: system FileLok v1\n")) << WatchP->Out();
    EXPECT_TRUE(WatchP->WaitForLine("FileEvent: system FileRel v1\n")) << WatchP->Out();
    EXPECT_EQ(WatchP->Stop(SIGINT), 0) << WatchP->Err();
    EXPECT_TRUE(
        std::regex_search(WatchP->Out(), std::regex("\nwatched files, alarms: [0-9]+ events\n$")))
        << WatchP->Out();
    EXPECT_EQ(WatchP->Err(), "");

    // With a count it ends by itself; with --json every line is a JSON document.
    auto CountP = Background({"--json", "watch", "alarms", "--count", "1"});
    ASSERT_TRUE(CountP->WaitForLine("{\"watching\":[\"alarms\"]}\n")) << CountP->Err();
    ASSERT_EQ(Ssi({"alarms", "test", "fatal"}).ExitCode, 0);
    ASSERT_EQ(CountP->Wait(), 0) << CountP->Err();
    std::vector<nlohmann::json> Lines;
    std::istringstream Out(CountP->Out());
    for (std::string Line; std::getline(Out, Line);)
        Lines.push_back(nlohmann::json::parse(Line));
    ASSERT_EQ(Lines.size(), 3u) << CountP->Out();
    EXPECT_EQ(Lines[1]["event"], "AlarmEvent");
    EXPECT_EQ(Lines[1]["alarms"][0]["code"], int64_t(int32_t(0x80000005))); // with sign
    EXPECT_EQ(Lines[2], (nlohmann::json{{"watched", {"alarms"}}, {"events", 1}}));
}

TEST_F(QmcliSsi, PasswdTakesTheNewPasswordFromTheEnvironmentOnly)
{
    const QmcliResult R = Ssi({"passwd"}, "pw", PwPw, {{"QUILLMOR_NEW_PASSWORD", "second-Pw-4"}});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "password of pw changed\n");
    EXPECT_FALSE(Has(R.Out + R.Err, "second-Pw-4"));
    EXPECT_EQ(Ssi({"index"}, "pw", "second-Pw-4").ExitCode, 0);
    EXPECT_EQ(Ssi({"index"}, "pw", PwPw).ExitCode, 1);
    // Longer than a login carries: refused by the server.
    const QmcliResult Long =
        Ssi({"passwd"}, "pw", "second-Pw-4", {{"QUILLMOR_NEW_PASSWORD", std::string(20, 'x')}});
    EXPECT_EQ(Long.ExitCode, 1);
    EXPECT_TRUE(Has(Long.Err, "passwd: InvalidLogin (0x41200014)")) << Long.Err;
    // Without the variable and without a terminal there is no new password.
    const QmcliResult None = Ssi({"passwd"}, "pw", "second-Pw-4");
    EXPECT_EQ(None.ExitCode, 1);
    EXPECT_TRUE(Has(None.Err, "no new password: set QUILLMOR_NEW_PASSWORD")) << None.Err;
}

TEST_F(QmcliSsi, BackupAndRestoreWaitForTheirOutcome)
{
    const QmcliResult Backup = Ssi({"backup", "first", "--modules", "System"});
    ASSERT_EQ(Backup.ExitCode, 0) << Backup.Err;
    EXPECT_EQ(Backup.Out,
              "backup of modules 0x00000001 to first started\nbackup of first: Success\n");
    ASSERT_EQ(Ssi({"files", "delete", "computers"}).ExitCode, 0);
    const nlohmann::json Doc = Ssi({"--json", "restore", "first"}).Json();
    EXPECT_EQ(Doc["event"], "SystemRestoreEvent");
    EXPECT_EQ(Doc["result"], 0);
    EXPECT_EQ(Doc["modules"], 0xFFFFFFFFu);
    EXPECT_EQ(Ssi({"files", "uid", "computers"}).ExitCode, 0);
}

TEST_F(QmcliSsi, CommandLinesThatAreNotSsiCommandsExitWith2)
{
    for (const std::vector<std::string>& Args : {std::vector<std::string>{},
                                                 {"files"},
                                                 {"watch"},
                                                 {"watch", "planets"},
                                                 {"alarms", "clear"},
                                                 {"alarms", "clear", "1", "2", "3", "4"},
                                                 {"errtext"},
                                                 {"watch", "files", "--count", "0"}}) {
        const QmcliResult R = Ssi(Args);
        EXPECT_EQ(R.ExitCode, 2) << R.Err;
        EXPECT_TRUE(Has(R.Err, "qmcli --help")) << R.Err;
    }
}

// qmsim with a fault file.
class QmcliSsiFaults : public QmcliSsi
{
protected:
    QmcliSsiFaults()
    {
        WriteFaults("node fault[1] { string interface=\"ssi\"; string pdu=\"GetCompIndex\"; "
                    "string action=\"answer\"; u32 code=0x41200013; u32 count=1; }\n");
        m_SimArgs = {"--faults", FaultsFile()};
    }
    void WriteFaults(const std::string& Body) const
    {
        std::ofstream(FaultsFile())
            << "file faults; version 1; license 0; dataversion 0; minreadgroup 0; "
               "minwritegroup 0;\n{\n"
            << Body << "}\n";
    }
    std::string FaultsFile() const { return m_Dir.File("faults.cfg"); }
};

TEST_F(QmcliSsiFaults, AFaultFileFailsARequestWithItsCodeAndSighupReadsItAgain)
{
    EXPECT_TRUE(Has(m_SimP->Out(), "qmsim: 1 fault active from " + FaultsFile()));
    const QmcliResult Faulty = Ssi({"index"});
    EXPECT_EQ(Faulty.ExitCode, 1);
    EXPECT_TRUE(Has(Faulty.Err, "AccessDenied (0x41200013)")) << Faulty.Err;
    const QmcliResult Served = Ssi({"index"});
    EXPECT_EQ(Served.ExitCode, 0) << Served.Err;
    EXPECT_EQ(Served.Out, "computer index 1\n");

    WriteFaults("node fault[1] { string pdu=\"GetCompIndex\"; string action=\"answer\"; "
                "u32 code=0x41200005; }\n"
                "node fault[2] { string pdu=\"Failback\"; string action=\"drop\"; }\n");
    m_SimP->Send(SIGHUP);
    ASSERT_TRUE(m_SimP->WaitForLine("qmsim: 2 faults active from " + FaultsFile()));
    for (int i = 0; i < 2; ++i) {
        const QmcliResult R = Ssi({"index"});
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_TRUE(Has(R.Err, "ComputerNotFound (0x41200005)")) << R.Err;
    }

    // A file that does not read is refused with its line; the faults stay.
    WriteFaults("node fault[1] { string pdu=\"GetCompIndex\"; string action=\"answer\"; }\n");
    m_SimP->Send(SIGHUP);
    ASSERT_TRUE(m_SimP->WaitForLine(FaultsFile() + ":3: answer needs a u32 code; the faults "
                                                   "stay as they were, 2 active"));
    const QmcliResult Kept = Ssi({"index"});
    EXPECT_TRUE(Has(Kept.Err, "ComputerNotFound (0x41200005)")) << Kept.Err;
    EXPECT_EQ(m_SimP->Stop(SIGTERM), 0) << m_SimP->Err();
    EXPECT_EQ(m_SimP->Err(), "");
}

} // namespace
