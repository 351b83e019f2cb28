// qmcli ssi run as a user would against qmsim running in the background: the system values,
// control commands and error texts in text and JSON, the exit codes of usage errors, refusals
// and connection failures, a system file fetched, edited and put back (also through standard
// input and output), locks, identifiers and deletion, one session for the commands of qmcli run
// and qmcli shell, test alarms raised, listed and cleared, watching until interrupted or a
// count, the password change, backup and restore with their progress line on a terminal, and
// requests failed by qmsim's fault file (--faults), which SIGHUP reads again.
#include "support/FileText.h"
#include "support/Loopback.h"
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
        return Qmcli(Command(Args, User), std::nullopt, Password, Env);
    }
    // qmcli Args as the ops user would run it, in the test's directory, with Input on standard
    // input.
    QmcliResult Qmcli(const std::vector<std::string>& Args,
                      std::optional<std::string> Input = std::nullopt,
                      const std::string& Password = OpsPw,
                      const std::map<std::string, std::string>& Env = {}) const
    {
        QmcliRun Run;
        Run.Env = SmallLogEnv;
        Run.Env["QUILLMOR_PASSWORD"] = Password;
        Run.Env.insert(Env.begin(), Env.end());
        Run.Dir = m_Dir.Path();
        Run.Input = std::move(Input);
        return Run(Args);
    }
    // qmcli -H <simulator> -u ops run -, with Script on standard input.
    QmcliResult Script(const std::string& Script, const std::vector<std::string>& Options = {},
                       const char* CommandP = "run") const
    {
        std::vector<std::string> Args = {"-H", m_Address, "-u", "ops"};
        Args.insert(Args.end(), Options.begin(), Options.end());
        Args.push_back(CommandP);
        if (std::string(CommandP) == "run") Args.push_back("-");
        return Qmcli(Args, Script);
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
                                               ChildSetup{Env, {}, m_Dir.Path(), {}});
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
};

TEST_F(QmcliSsi, ValueAndControlCommandsInTextAndJson)
{
    const CommandCase Cases[] = {
        {{"index"}, "computer index 1\n", "computerIndex", 1},
        {{"compat"}, "compatibility number 2\n", "compatibilityNumber", 2},
        {{"group"},
         "user group 12 (UserGroup_Root)\n",
         "userGroup",
         {{"value", 12}, {"name", "UserGroup_Root"}}},
        {{"errtext", "0x41200000"},
         "0x41200000: File locked by another session.\n",
         "text",
         "File locked by another session."},
        {{"errtext", "32767"}, "0x00007FFF: Unknown Error\n", "hex", "0x00007FFF"},
        {{"pause"}, "pause: done\n", "command", "pause"},
        {{"resume"},
         "resume: done\n",
         "result",
         {{"code", 0}, {"hex", "0x00000000"}, {"name", "Success"}}},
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

struct ExitCase
{
    std::vector<std::string> Args; // after qmcli -H <simulator> -u ops
    int Exit;
    std::string Message; // a part of the message on standard error
    int64_t Code;        // 0: no code in the JSON error
};

TEST_F(QmcliSsi, ExitCodesSayWhetherTheCommandLineTheServerOrTheConnectionFailed)
{
    const std::string Unserved = QmTest::RandomLoopback();
    // Each case runs against the simulator as the ops user unless it names its own.
    const ExitCase Cases[] = {
        // The server refuses: 1, with the code.
        {{"ssi", "failback"}, 1, "failback: FallbackNotPossible (0x41200021)", 0x41200021},
        {{"ssi", "files", "get", "nosuch"}, 1, "files get: FileNotFound (0x41200001)", 0x41200001},
        {{"ssi", "files", "release", "system"},
         1,
         "files release: FileNotLocked (0x41200002)",
         0x41200002},
        {{"ssi", "files", "delete", "status"},
         1,
         "files delete: AccessDenied (0x41200013)",
         0x41200013},
        {{"ssi", "alarms", "clear", "0x80000001", "System", "0"},
         1,
         "alarms clear: AlarmNotFound (0x41200006)",
         0x41200006},
        {{"ssi", "backup", "../outside"},
         1,
         "backup failed: AccessDenied (0x41200013)",
         0x41200013},
        {{"-u", "agent", "ssi", "index"}, 1, "login refused by ", 0x41100203},
        // A local file that does not read: 1, before anything connects.
        {{"ssi", "files", "put", "missing.cfg"}, 1, "missing.cfg: No such file or directory", 0},
        // The command line is wrong: 2, before anything connects.
        {{"ssi"}, 2, "A subcommand is required", 0},
        {{"ssi", "files"}, 2, "A subcommand is required", 0},
        {{"ssi", "watch", "planets"}, 2, "KIND", 0},
        {{"ssi", "watch", "files", "--count", "0"}, 2, "--count: at least 1, not '0'", 0},
        {{"ssi", "alarms", "clear"}, 2, "KEY is required", 0},
        {{"ssi", "alarms", "clear", "1", "2", "3", "4"}, 2, "KEY: At Most 3", 0},
        {{"ssi", "alarms", "clear", "nonsense"},
         2,
         "KEY: an alarm is given as its 12-digit key",
         0},
        {{"ssi", "alarms", "test", "severe"}, 2, "LEVEL: one of Clear, Info", 0},
        {{"ssi", "errtext", "-1"}, 2, "CODE: a 32-bit code (0x for hexadecimal), not '-1'", 0},
        {{"ssi", "backup", "b", "--modules", "Core,Nowhere"},
         2,
         "--modules: all, none, a number or module names separated by commas, not "
         "'Core,Nowhere'",
         0},
        {{"--json", "ssi", "files", "get", "system", "-o", "-"}, 2, "--output: - writes", 0},
        {{"-u", "", "ssi", "index"}, 2, "ssi needs a user id", 0},
        {{"-m", "SMTP", "ssi", "index"}, 2, "module SMTP has no server port", 0},
        // No connection: 3, naming the server.
        {{"-t", "ssl", "ssi", "index"},
         3,
         "cannot connect to " + m_Address +
             ":50104 (System over ssl, interface ssi): SecureChannelFailure (0x4110010E): TLS "
             "handshake: certificate verification failed: unable to get local issuer "
             "certificate; certificate subject 'CN=qmsim'\n"
             "qmcli: to trust the server's certificate authority, give --ca-file FILE",
         0x4110010E},
        {{"-H", Unserved, "ssi", "index"},
         3,
         "cannot connect to " + Unserved +
             ":50204 (System over tcp, interface ssi): TransportFailure (0x41100001): connect: "
             "Connection refused\n",
         0x41100001},
        {{"-H", "no.such.host.invalid", "ssi", "index"},
         3,
         "cannot connect to no.such.host.invalid:50204 (System over tcp, interface ssi): "
         "TransportFailure (0x41100001): cannot resolve host 'no.such.host.invalid'\n",
         0x41100001},
    };
    for (const ExitCase& C : Cases) {
        std::vector<std::string> Args;
        for (const auto& [Option, Value] : {std::pair{"-H", m_Address}, {"-u", "ops"}})
            if (std::find(C.Args.begin(), C.Args.end(), Option) == C.Args.end())
                Args.insert(Args.end(), {Option, Value});
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        const QmcliResult Text = Qmcli(Args);
        EXPECT_EQ(Text.ExitCode, C.Exit) << C.Message << "\n" << Text.Err;
        EXPECT_TRUE(Has(Text.Err, "qmcli: " + C.Message)) << Text.Err;
        // Nothing ran where the command line or the connection failed.
        if (C.Exit != 1) {
            EXPECT_EQ(Text.Out, "") << C.Message;
        }
        // The command line's own errors are text; the others are the JSON error.
        if (C.Exit == 2 && !Has(C.Message, "needs a user") && !Has(C.Message, "server port"))
            continue;
        Args.insert(Args.begin(), "--json");
        const QmcliResult Json = Qmcli(Args);
        EXPECT_EQ(Json.ExitCode, C.Exit);
        const nlohmann::json Error = Json.Json()["error"];
        EXPECT_TRUE(Has(Error["message"].get<std::string>(), C.Message.substr(0, 40))) << Error;
        if (C.Code) {
            EXPECT_EQ(Error["code"], C.Code) << Error;
        }
    }
}

// --stats: the commands of a run share one session, whose figures follow the results.
TEST_F(QmcliSsi, StatsPrintTheSessionsFiguresWhenTheRunEnds)
{
    const QmcliResult Run = Script("ssi index\nssi compat\nssi group\n", {"--stats"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_TRUE(Has(Run.Out, "computer index 1\n"));
    const std::string Head = "qmcli: stats ssi: ";
    ASSERT_EQ(Run.Err.rfind(Head, 0), 0u) << Run.Err;
    const size_t End = Run.Err.find('\n');
    const nlohmann::json Stats =
        nlohmann::json::parse(Run.Err.substr(Head.size(), End - Head.size()));
    EXPECT_EQ(Stats["State"], "connected");
    EXPECT_EQ(Stats["Connects"], 1);
    EXPECT_EQ(Stats["RequestsSent"], 3);
    EXPECT_EQ(Stats["Answered"], 3);
    EXPECT_EQ(Stats["TimedOut"], 0);
    EXPECT_EQ(Stats["PendingNow"], 0);
    EXPECT_GT(Stats["RttP50Us"].get<uint64_t>(), 0u);
    EXPECT_GT(Stats["BytesIn"].get<uint64_t>(), 0u);
    EXPECT_GT(Stats["BytesOut"].get<uint64_t>(), 0u);
    // The process's figures follow: the task carries the one client, the pools are listed.
    const std::string ProcessHead = "qmcli: stats process: ";
    ASSERT_EQ(Run.Err.compare(End + 1, ProcessHead.size(), ProcessHead), 0) << Run.Err;
    const nlohmann::json Process =
        nlohmann::json::parse(Run.Err.substr(End + 1 + ProcessHead.size()));
    EXPECT_EQ(Process["Task"]["Clients"], 1);
    EXPECT_FALSE(Process["Pools"].empty());
    EXPECT_GT(Process["Descriptors"].get<uint64_t>(), 0u);
    // Without the option nothing is printed.
    EXPECT_EQ(Script("ssi index\n").Err, "");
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

TEST_F(QmcliSsi, ADashIsStandardOutputForGetAndStandardInputForPut)
{
    const QmcliResult Text = Ssi({"files", "get", "system", "-o", "-"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Err;
    ASSERT_TRUE(Has(Text.Out, "DataVersion 1;")) << Text.Out;
    EXPECT_EQ(Text.Out, Ssi({"--json", "files", "get", "system"}).Json()["text"]);
    const QmcliResult Image = Ssi({"files", "get", "system", "--image", "-o", "-"});
    ASSERT_EQ(Image.ExitCode, 0) << Image.Err;
    EXPECT_EQ(Image.Out.substr(0, 4), "\xDA\xBB\x56\x02");

    // The image through standard input, stored under another name.
    const QmcliResult Put =
        Qmcli(Command({"--json", "files", "put", "-", "--name", "piped"}), Image.Out);
    ASSERT_EQ(Put.ExitCode, 0) << Put.Err;
    EXPECT_EQ(Put.Json()["input"], "-");
    const std::string Piped = Ssi({"files", "get", "piped", "-o", "-"}).Out;
    EXPECT_TRUE(Has(Piped, "File piped;\n")) << Piped;
    EXPECT_EQ(Piped.substr(Piped.find("{\n")), Text.Out.substr(Text.Out.find("{\n")));
}

TEST_F(QmcliSsi, ALockBelongsToTheSessionThatTookIt)
{
    const QmcliResult Get = Ssi({"files", "get", "computers", "--lock", "-o", "computers.txt"});
    ASSERT_EQ(Get.ExitCode, 0) << Get.Err;
    EXPECT_EQ(Ssi({"--json", "files", "lock", "system"}).Json()["done"], "locked");
    // Each qmcli command is a session of its own: the locks above are not this one's, and the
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

TEST_F(QmcliSsi, TheCommandsOfARunShareOneSessionSoALockTakenIsReleasedLater)
{
    std::ofstream(m_Dir.File("edit.txt")) << "# fetch, lock and store again in one session\n"
                                          << "ssi files get system --lock -o system.txt\n"
                                          << "\n"
                                          << "ssi files put system.txt --unlock\n"
                                          << "  # and a module of its own: a second session\n"
                                          << "-m Core ssi files lock computers\n";
    const QmcliResult Run = Qmcli({"-H", m_Address, "-u", "ops", "run", "edit.txt"});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Out, "wrote system.txt (text) from system file system\n"
                       "stored system file system from system.txt, lock released\n"
                       "system file computers locked\n");
    EXPECT_EQ(Run.Err, "");
    ASSERT_TRUE(m_SimP->WaitForLine("'ops' ssi TCP 50103 session ")) << m_SimP->Out();
    ASSERT_TRUE(m_SimP->WaitForLine("'ops' ssi TCP 50204 session ")) << m_SimP->Out();
    // The put stored the next data version.
    EXPECT_EQ(Ssi({"--json", "files", "get", "system"}).Json()["header"]["dataVersion"], 2);

    // With --json each command prints a line, read from standard input.
    const QmcliResult Json =
        Script("ssi files lock system\nssi files release system\nssi index\n", {"--json"});
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    const std::vector<nlohmann::json> Lines = Json.JsonLines();
    ASSERT_EQ(Lines.size(), 3u) << Json.Out;
    EXPECT_EQ(Lines[0]["done"], "locked");
    EXPECT_EQ(Lines[1]["done"], "released");
    EXPECT_EQ(Lines[2]["computerIndex"], 1);
}

TEST_F(QmcliSsi, ARunStopsAtItsFirstFailureAndAWrongLineStopsItBeforeAnythingRuns)
{
    const QmcliResult Refused =
        Script("ssi files lock system\nssi files get nosuch\nssi files release system\n");
    EXPECT_EQ(Refused.ExitCode, 1);
    EXPECT_EQ(Refused.Out, "system file system locked\n");
    EXPECT_TRUE(Has(Refused.Err, "qmcli: files get: FileNotFound (0x41200001)")) << Refused.Err;

    const QmcliResult Wrong =
        Script("ssi files lock computers\nssi alarms test severe\n'unclosed\n");
    EXPECT_EQ(Wrong.ExitCode, 2);
    EXPECT_EQ(Wrong.Out, "");
    EXPECT_TRUE(Has(Wrong.Err, "qmcli: standard input:2: LEVEL: one of Clear")) << Wrong.Err;
    // The lock of the first line was never taken.
    EXPECT_EQ(Ssi({"files", "lock", "computers"}).ExitCode, 0);

    const QmcliResult Nested = Script("run other.txt\n");
    EXPECT_EQ(Nested.ExitCode, 2);
    EXPECT_TRUE(Has(Nested.Err, "standard input:1: unknown command 'run'")) << Nested.Err;
}

TEST_F(QmcliSsi, TheShellRunsEachLineAsItComesAndGoesOnAfterAFailure)
{
    const QmcliResult Shell = Script("ssi files lock system\n"
                                     "ssi alarms test severe\n"
                                     "ssi files get nosuch\n"
                                     "help\n"
                                     "ssi files release system\n"
                                     "exit\n"
                                     "ssi files lock computers\n",
                                     {}, "shell");
    EXPECT_EQ(Shell.ExitCode, 0) << Shell.Err;
    // No prompt where standard input is not a terminal.
    EXPECT_EQ(Shell.Out.substr(0, 25), "system file system locked") << Shell.Out;
    EXPECT_TRUE(Has(Shell.Out, "Subcommands:")) << Shell.Out;
    EXPECT_TRUE(Has(Shell.Out, "\nsystem file system released\n")) << Shell.Out;
    EXPECT_FALSE(Has(Shell.Out, "computers")) << Shell.Out;
    EXPECT_TRUE(Has(Shell.Err, "qmcli: LEVEL: one of")) << Shell.Err;
    EXPECT_TRUE(Has(Shell.Err, "qmcli: files get: FileNotFound (0x41200001)")) << Shell.Err;
    // The shell's status is its last command's.
    EXPECT_EQ(Script("ssi files get nosuch\n", {}, "shell").ExitCode, 1);
}

TEST_F(QmcliSsi, TestAlarmsAreRaisedListedAndCleared)
{
    EXPECT_EQ(Ssi({"alarms", "test", "critical"}).Out, "raised a test alarm of level Critical\n");
    ASSERT_EQ(Ssi({"alarms", "test", "2"}).ExitCode, 0);
    const QmcliResult List = Ssi({"alarms", "list"});
    ASSERT_EQ(List.ExitCode, 0) << List.Err;
    // The key first, which clear takes; times are local date and time.
    const std::string Time = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
    EXPECT_TRUE(std::regex_search(
        List.Out, std::regex("^800000040000  0x80000004  System/0  Critical  x1  created " + Time +
                             "  changed " + Time + "\n")))
        << List.Out;
    EXPECT_TRUE(Has(List.Out, "\n800000020000  0x80000002  System/0  Minor  x1")) << List.Out;
    const nlohmann::json Doc = Ssi({"--json", "alarms", "list"}).Json();
    ASSERT_EQ(Doc["alarms"].size(), 2u);
    const nlohmann::json& Alarm = Doc["alarms"][0];
    EXPECT_EQ(Alarm["key"], "800000040000");
    EXPECT_EQ(Alarm["code"], 0x80000004u);
    EXPECT_EQ(Alarm["hex"], "0x80000004");
    EXPECT_EQ(Alarm["module"], nlohmann::json({{"value", 0}, {"name", "System"}}));
    EXPECT_EQ(Alarm["level"], nlohmann::json({{"value", 4}, {"name", "Critical"}}));
    EXPECT_TRUE(std::regex_match(Alarm["created"]["utc"].get<std::string>(),
                                 std::regex("[0-9-]{10}T[0-9:]{8}Z")))
        << Alarm;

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
    EXPECT_TRUE(WatchP->WaitForLine("AlarmEvent: 800000020000  0x80000002  System/0  Minor  x1  "
                                    "created "))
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
    QmcliResult Count;
    Count.Out = CountP->Out();
    const std::vector<nlohmann::json> Lines = Count.JsonLines();
    ASSERT_EQ(Lines.size(), 3u) << CountP->Out();
    EXPECT_EQ(Lines[1]["event"], "AlarmEvent");
    // The library gives the event's code sign-extended; it is shown as the unsigned number.
    EXPECT_EQ(Lines[1]["alarms"][0]["code"], 0x80000005u);
    EXPECT_EQ(Lines[2], (nlohmann::json{{"watched", {"alarms"}}, {"seen", 1}}));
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
    // Not on a terminal: no progress line.
    const QmcliResult Backup = Ssi({"backup", "first", "--modules", "System,Core"});
    ASSERT_EQ(Backup.ExitCode, 0) << Backup.Err;
    EXPECT_EQ(Backup.Out, "backup of System, Core to first started\nbackup of first: Success\n");
    EXPECT_EQ(Backup.Err, "");
    ASSERT_EQ(Ssi({"files", "delete", "computers"}).ExitCode, 0);
    const nlohmann::json Doc = Ssi({"--json", "restore", "first"}).Json();
    EXPECT_EQ(Doc["event"], "SystemRestoreEvent");
    EXPECT_EQ(Doc["result"],
              nlohmann::json({{"code", 0}, {"hex", "0x00000000"}, {"name", "Success"}}));
    EXPECT_EQ(Doc["modules"]["mask"], 0xFFFFFFFFu);
    EXPECT_EQ(Doc["modules"]["names"].size(), 18u);
    EXPECT_EQ(Ssi({"files", "uid", "computers"}).ExitCode, 0);

    // On a terminal the wait has a progress line, which is gone when the outcome comes.
    std::map<std::string, std::string> Env = SmallLogEnv;
    Env["QUILLMOR_PASSWORD"] = OpsPw;
    const ChildSetup OnTerminal{Env, {}, m_Dir.Path(), {}, true};
    CChildProcess Shown(QMCLI_PATH, Command({"backup", "second"}), OnTerminal);
    ASSERT_EQ(Shown.Wait(), 0) << Shown.Out();
    EXPECT_TRUE(
        Has(Shown.Out(), "started\r\n\rbackup to second: waiting for the outcome, 0 s\x1B[K"))
        << Shown.Out();
    EXPECT_TRUE(Has(Shown.Out(), "\r\x1B[Kbackup of second: Success\r\n")) << Shown.Out();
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
