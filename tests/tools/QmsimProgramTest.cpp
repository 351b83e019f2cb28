// qmsim and qmcli connect run as a user would: the simulator as a background program on a
// loopback address of the test's own, the client against it over TCP and TLS, with good and bad
// passwords and trust settings, and the simulator's start-up, files, lines and shut-down.
#include "support/FileText.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>

namespace {

// Runs qmsim as a child process and qmcli against it, then checks exit codes, output, files and
// the simulator's own lines about its sessions. The simulator must be started first: that sets the
// address that the client runs use and, unless other accounts are given, writes the account file
// from which the password is read. The tests of bad settings start qmsim directly and expect it to
// end by itself. The demo test needs no separate simulator, as qmcli runs one in its own process.
const ChildSetup SmallLogs{SmallLogEnv, {}, {}, {}};

bool Has(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

// Returns the permission bits without the file type. A file that cannot be examined gives 0, which
// fails the comparisons with 0600 and 0700, so a missing file is caught as well.
mode_t ModeOf(const std::string& Path)
{
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 ? St.st_mode & 07777 : 0;
}

class QmsimProgram : public testing::Test
{
protected:
    // Starts qmsim on an address of the test's own with Args added; false when it never
    // became ready.
    bool StartSimulator(const std::vector<std::string>& Args = {})
    {
        // An empty address is the sign that the simulator did not become ready. The data directory
        // is the same for each call in a test, so a second start finds the files of the first.
        m_Address = StartQmsim(DataDir(), Args, &m_SimP);
        return !m_Address.empty();
    }
    std::string DataDir() const { return m_Dir.File("sim"); }
    // The password qmsim wrote into the account file it made on first start.
    std::string FirstPassword() const
    {
        const std::string Text = FileText(DataDir() + "/accounts.cfg");
        std::smatch M;
        // The match refers into Text, which is therefore a named local, and the group is copied
        // out before both go away. A failed search is recorded and gives an empty password.
        EXPECT_TRUE(std::regex_search(Text, M, std::regex("password=\"([^\"]+)\"")));
        return M.size() > 1 ? M[1].str() : std::string();
    }
    // Args holds global options followed by the command, so the host and user go in front of it.
    // The password travels in the environment and not on the command line. An empty User leaves
    // out -u, which is how a missing user id is tested.
    QmcliResult Connect(const std::vector<std::string>& Args, const std::string& Password,
                        const std::string& User = "operator")
    {
        QmcliRun Run;
        Run.Env = {{"QUILLMOR_PASSWORD", Password}};
        std::vector<std::string> All = {"-H", m_Address};
        if (!User.empty()) All.insert(All.end(), {"-u", User});
        All.insert(All.end(), Args.begin(), Args.end());
        return Run(All);
    }

    // Declared before the process, so the directory outlives the object of the process that works
    // in it.
    TempDir m_Dir;
    std::unique_ptr<CChildProcess> m_SimP;
    std::string m_Address;
};

TEST_F(QmsimProgram, ServesConnectionsAndEndsOnSigterm)
{
    ASSERT_TRUE(StartSimulator());
    const std::string Out = m_SimP->Out();
    // The first start has no accounts to read, so qmsim makes a file with one account and says
    // where it is.
    EXPECT_TRUE(Has(Out, "qmsim: made " + DataDir() + "/accounts.cfg with the account 'operator'"))
        << Out;
    EXPECT_TRUE(Has(Out, "qmsim: serving " + m_Address +
                             ": 26 module ports (TCP and TLS), interfaces bdi cmi dpi sdi sqi "
                             "ssi, 1 account"))
        << Out;
    EXPECT_TRUE(Has(Out, "qmcli --ca-file " + DataDir() + "/ca.pem")) << Out;
    // Its own files: the directory, the keys and the accounts are the owner's only.
    EXPECT_EQ(ModeOf(DataDir()), 0700u);
    for (const char* Name : {"accounts.cfg", "ca-key.pem", "server-key.pem", "qmsim.log"})
        EXPECT_EQ(ModeOf(DataDir() + "/" + Name), 0600u) << Name;
    const std::string Password = FirstPassword();
    // An empty password would also upset the last check on the output, since an empty string is
    // found in any text.
    ASSERT_FALSE(Password.empty());

    const QmcliResult Tcp = Connect({"connect"}, Password);
    EXPECT_EQ(Tcp.ExitCode, 0) << Tcp.Err;
    // The output is compared whole: connecting and disconnecting must each give one event, and
    // nothing else may be printed.
    EXPECT_EQ(Tcp.Out, "connecting to " + m_Address +
                           ":50204 (System over tcp, interface ssi) as 'operator'\n"
                           "ConnectEvent\nDisconnectEvent: Success (0x00000000)\n");

    // The second connection changes everything the first left at its default: module, transport,
    // interface and output format.
    const QmcliResult Tls = Connect({"-m", "rzone", "-t", "ssl", "--ca-file", DataDir() + "/ca.pem",
                                     "--json", "connect", "--interface", "cmi"},
                                    Password);
    EXPECT_EQ(Tls.ExitCode, 0) << Tls.Err << Tls.Out;
    const nlohmann::json Doc = Tls.Json();
    EXPECT_EQ(Doc["port"], 50200);
    EXPECT_EQ(Doc["transport"], "ssl");
    EXPECT_EQ(Doc["interface"], "cmi");
    // The module was given as "rzone"; the document uses the simulator's and library's spelling,
    // "RZone", with its number.
    EXPECT_EQ(Doc["module"], nlohmann::json({{"value", 3}, {"name", "RZone"}}));
    // Compared as JSON values, so spacing and the order of keys do not matter.
    EXPECT_EQ(Doc["events"], nlohmann::json::parse(R"([{"event":"ConnectEvent"},
        {"event":"DisconnectEvent","code":0,"hex":"0x00000000","name":"Success"}])"));

    // The simulator writes this line in its own time, possibly after qmcli has ended, so the test
    // waits for it before stopping the program. The TCP connection above was session 1, which
    // makes this one session 2.
    EXPECT_TRUE(m_SimP->WaitForLine("'operator' cmi TLS 50200 session 2: 0 requests"));
    // An exit code of 0 shows that the signal leads to an orderly end and does not simply kill the
    // process.
    EXPECT_EQ(m_SimP->Stop(SIGTERM), 0) << m_SimP->Err();
    // The output is taken afresh, because the copy made at the start lacks the session and
    // stopping lines.
    const std::string End = m_SimP->Out();
    EXPECT_TRUE(Has(End, "'operator' ssi TCP 50204 session 1: 0 requests")) << End;
    EXPECT_TRUE(Has(End, "qmsim: stopping\n")) << End;
    EXPECT_FALSE(Has(End, Password));
    EXPECT_EQ(m_SimP->Err(), "");
}

// A client that sends requests and never reads their answers is ended at the transmit queue
// limit given on the command line, and the simulator's line for its session names the code.
TEST_F(QmsimProgram, EndsAClientThatDoesNotReadAtItsTransmitQueueLimit)
{
    ASSERT_TRUE(StartSimulator({"--tx-queue-limit", "65536"}));
    // A bare socket is used because the test needs a client that stops reading.
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel raises this to its own minimum. It is set before connecting so that it applies
    // from the start: little fits on the client's side, and unread answers soon pile up in the
    // simulator.
    int Small = 1;
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_port = htons(50204);
    ASSERT_EQ(::inet_pton(AF_INET, m_Address.c_str(), &Addr.sin_addr), 1);
    ASSERT_EQ(::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0);
    QmTest::CRawPeer Slow(Fd);
    // The system status protocol: tag 2b.a7, version 0.
    ASSERT_TRUE(Slow.Send(QmTest::EnvI0Bytes(0x2B, 0xA7, 0, 10, "operator", FirstPassword())));
    // The answer to the login is the last thing this client reads; from here on it only sends.
    ASSERT_EQ(Slow.Read(24).size(), 24u);
    QmTest::CWire Batch;
    // One request is 1 + 1 + 2 + 2 + 2 + 4 x 4 = 24 bytes, so a batch of 1000 is 24,000 bytes. The
    // same bytes are sent again in each round, serial numbers included.
    for (uint32_t SerN = 0; SerN < 1000; ++SerN) // GetCompIndex requests
        Batch.U8(0xF0).U8(0).U16(0x13).U16(4).U16(0).U32(0).U32(SerN).U32(0).U32(0);
    const QmTest::Bytes Requests = Batch.Data();
    // Stops when the simulator reports the congestion or a send fails because the connection is
    // gone. The bound of 200 rounds, 4.8 million bytes, keeps the test from running on if the
    // limit never takes effect.
    for (int i = 0; i < 200 && !Has(m_SimP->Out(), "RemoteCongestion"); ++i)
        if (!Slow.Send(Requests)) break;
    // A failed send can end the loop before the line is written, so the test waits for it here.
    EXPECT_TRUE(m_SimP->WaitForLine("session ended: RemoteCongestion (0x41100701)"))
        << m_SimP->Out();
}

TEST_F(QmsimProgram, ConnectReportsRefusalsAndTrustFailures)
{
    ASSERT_TRUE(StartSimulator());
    const std::string Password = FirstPassword();
    // The expected text says "ssl" although one row asks for "tls": both names select the same
    // transport, on port 50104 where plain TCP uses 50204.
    const std::string Tls = m_Address + ":50104 (System over ssl, interface ssi)";
    struct Case
    {
        std::vector<std::string> Args;
        std::string Password;
        int Exit;
        std::string OutPart;
        std::string ErrPart;
        // The default lets rows leave the user out; the last row sets it to an empty string to
        // connect without one.
        std::string User = "operator";
    };
    // The rows cover each exit code of a connection attempt: 0 for success, 1 for a refused login,
    // 2 for a command that cannot be carried out as given, and 3 when no connection is made.
    const std::vector<Case> Cases = {
        {{"connect"},
         "not-it",
         1,
         "ConnectFailEvent: BadAccount (0x41100203)",
         "qmcli: login refused by " + m_Address +
             ":50204 (System over tcp, interface ssi): BadAccount (0x41100203)\n"},
        // The simulator's authority is not in the system's store: how to trust it follows.
        {{"-t", "tls", "connect"},
         Password,
         3,
         "ConnectFailEvent: SecureChannelFailure (0x4110010E)",
         "qmcli: cannot connect to " + Tls +
             ": SecureChannelFailure (0x4110010E): TLS handshake: certificate verification failed: "
             "unable to get local issuer certificate; certificate subject 'CN=qmsim'\nqmcli: to "
             "trust the server's certificate "
             "authority, give --ca-file FILE, --ca-dir DIR or QUILLMOR_TLS_CA_FILE; on a test "
             "rig, --no-verify turns verification off\n"},
        {{"-t", "ssl", "--no-verify", "connect"}, Password, 0, "ConnectEvent\n", ""},
        {{"-m", "SMTP", "connect"}, Password, 2, "", "module SMTP has no server port"},
        {{"connect"}, Password, 2, "", "connect needs a user id", ""},
    };
    for (const Case& C : Cases) {
        const QmcliResult R = Connect(C.Args, C.Password, C.User);
        EXPECT_EQ(R.ExitCode, C.Exit) << C.Args.front() << R.Err;
        // An empty expected part is found in any text, so a row that leaves one empty makes no
        // demand on that stream.
        EXPECT_TRUE(Has(R.Out, C.OutPart)) << R.Out;
        EXPECT_TRUE(Has(R.Err, C.ErrPart)) << R.Err;
        // The account's password must appear in neither stream, whatever the outcome.
        EXPECT_FALSE(Has(R.Out + R.Err, Password));
    }
    // With --json the error names the server and the code, with the hint.
    const nlohmann::json Error =
        Connect({"--json", "-t", "ssl", "connect"}, Password).Json()["error"];
    // The error object carries separately what the text output puts into one sentence, so a script
    // need not take the message apart.
    EXPECT_EQ(Error["name"], "SecureChannelFailure");
    EXPECT_EQ(Error["host"], m_Address);
    EXPECT_EQ(Error["port"], 50104);
    EXPECT_TRUE(Has(Error["hint"].get<std::string>(), "--no-verify")) << Error;
    // The refusal in the table's first row, as seen from the simulator.
    EXPECT_TRUE(m_SimP->WaitForLine("'operator' ssi TCP 50204: login refused, BadAccount"));
    // SIGINT must end the program in the same orderly way as SIGTERM.
    EXPECT_EQ(m_SimP->Stop(SIGINT), 0);
}

// A certificate that chains to a trusted authority but names another host: the error says which
// name was expected and whose certificate came.
TEST_F(QmsimProgram, ConnectNamesTheHostACertificateDoesNotName)
{
    const CTestPki& Pki = CTestPki::Shared();
    // The simulator is given a certificate from the test's own authority, and the client below
    // trusts that authority. The chain is therefore good and only the host name can fail.
    ASSERT_TRUE(StartSimulator({"--cert", Pki.OtherHost().Cert, "--key", Pki.OtherHost().Key}));
    const QmcliResult R =
        Connect({"-t", "tls", "--ca-file", Pki.CaFile(), "connect"}, FirstPassword());
    EXPECT_EQ(R.ExitCode, 3) << R.Err;
    EXPECT_TRUE(Has(R.Err, "qmcli: cannot connect to " + m_Address +
                               ":50104 (System over ssl, interface ssi): SecureChannelFailure "
                               "(0x4110010E): TLS handshake: certificate verification failed: "))
        << R.Err;
    // The match starts at "mismatch", so the words before it are left open; what counts is the
    // expected address and the subject that came.
    EXPECT_TRUE(Has(R.Err, "mismatch (expected '" + m_Address + "'); certificate subject 'CN="))
        << R.Err;
    EXPECT_EQ(m_SimP->Stop(SIGTERM), 0);
}

TEST_F(QmsimProgram, KeepsItsCertificateAuthorityAcrossStarts)
{
    ASSERT_TRUE(StartSimulator());
    // Saved because the second start overwrites m_Address.
    const std::string FirstAddress = m_Address;
    // The first simulator must have ended before another works in the same data directory.
    ASSERT_EQ(m_SimP->Stop(SIGTERM), 0);
    // Reads the file anew at each call, so the same lambda gives the contents before and after the
    // second start.
    auto Read = [&](const char* Name) { return FileText(DataDir() + "/" + Name); };
    const std::string Ca = Read("ca.pem"), Server = Read("server.pem");
    const std::string Password = FirstPassword();
    // A start on another address keeps the authority and the accounts and issues a server
    // certificate for the new address, which a client trusting the authority accepts.
    ASSERT_TRUE(StartSimulator());
    // The checks that follow mean something only if the address really changed; with the same one,
    // a new server certificate would not be called for.
    ASSERT_NE(m_Address, FirstAddress);
    EXPECT_EQ(Read("ca.pem"), Ca);
    EXPECT_NE(Read("server.pem"), Server);
    EXPECT_EQ(FirstPassword(), Password);
    EXPECT_TRUE(Has(m_SimP->Out(), "made the server certificate")) << m_SimP->Out();
    EXPECT_FALSE(Has(m_SimP->Out(), "made the certificate authority")) << m_SimP->Out();
    // The authority file dates from the first start, yet it must verify the certificate issued at
    // the second.
    const QmcliResult R =
        Connect({"-t", "ssl", "--ca-file", DataDir() + "/ca.pem", "connect"}, Password);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
}

TEST_F(QmsimProgram, RefusesBadSettingsAtStart)
{
    // The account has a user but no password. Its node stands on the third line of the file, hence
    // "accounts.cfg:3" in the expected message.
    std::ofstream(m_Dir.File("accounts.cfg"))
        << "file a; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;\n"
        << "{\n  node account[1] { string user=\"a\"; }\n}\n";
    std::ofstream(m_Dir.File("cert.pem")) << "not a certificate\n";
    std::ofstream(m_Dir.File("faults.cfg"))
        << "file f; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;\n"
        << "{\n  node fault[1] { string pdu=\"3\"; string action=\"answer\"; }\n}\n";
    struct Case
    {
        std::vector<std::string> Args;
        int Exit;
        std::string ErrPart;
    };
    for (const Case& C :
         {Case{{"--accounts", m_Dir.File("accounts.cfg")},
               1,
               "accounts.cfg:3: an account needs a string user and a string password"},
          Case{{"--accounts", m_Dir.File("missing.cfg")}, 1, "missing.cfg"},
          Case{{"--cert", m_Dir.File("cert.pem"), "--key", m_Dir.File("cert.pem")},
               1,
               "cert.pem: not a PEM certificate"},
          Case{{"--cert", m_Dir.File("cert.pem")}, 2, "--key"},
          Case{{"--faults", m_Dir.File("faults.cfg")}, 1, "faults.cfg:3: answer needs a u32 code"},
          Case{{"--faults", m_Dir.File("missing.cfg")}, 1, "missing.cfg"},
          Case{{"--address", "192.0.2.1"}, 1, "not an address of this machine"}}) {
        std::vector<std::string> Args = {"--data-dir", DataDir()};
        // The row that tests --address brings its own; the others get a loopback address, so that
        // only the setting under test can be at fault.
        if (C.Args.front() != "--address")
            Args.insert(Args.end(), {"-a", QmTest::RandomLoopback()});
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        // Started directly, not through the fixture, because the program is expected to end by
        // itself; Wait gives its exit code.
        CChildProcess Sim(QMSIM_PATH, Args, SmallLogs);
        EXPECT_EQ(Sim.Wait(), C.Exit) << C.ErrPart;
        EXPECT_TRUE(Has(Sim.Err(), C.ErrPart)) << Sim.Err();
        // A refused setting must stop the program before it reports itself ready.
        EXPECT_FALSE(Has(Sim.Out(), "qmsim: ready"));
    }
}

TEST(QmcliDemo, WalksThroughTheSimulatorAndTheClient)
{
    QmcliRun Run;
    Run.Env = SmallLogEnv;
    const QmcliResult R = Run({"demo"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err << R.Out;
    // Each part is looked for on its own, so the order of the steps is not checked here, only the
    // order within a part that spans several lines. Where a part breaks off, as in "6 of the "
    // before " records waiting", the text between is left open.
    for (const char* Part :
         {"1. Start the library's transport",
          "2. Start qmsim in this process",
          "module ports over TCP and TLS, one account 'demo'",
          "4. Connect to System over TCP (port 50204) as 'demo'\n    ConnectEvent\n",
          "GeneralException: FailCode AlreadyConnected (0x4110020A)",
          "    BreakEvent\n    ReconnectEvent\n",
          "DisconnectEvent: Success (0x00000000)",
          "login refused, BadAccount",
          "ConnectFailEvent: BadAccount (0x41100203)",
          "11. Fetch the system file 'system' and lock it",
          "12. Edit it and put it back, releasing the lock",
          "    FileEvent: system FileMod v2\n    FileEvent: system FileRel v2\n",
          "motd = \"Hello from the demo\", data version 2 (was 1)",
          "    AlarmEvent: 800000030000  0x80000003  System/0  Major  x1  created ",
          "AlarmEvent and GetCurrentAlarms() name the same alarm, 0x80000003 System/0",
          "    AlarmEvent: 800000030000  0x80000003  System/0  Clear  x1  created ",
          "    0 alarm(s) current\n",
          "17. Connect a MsgIClient and send a message to the simulated device 1001",
          "    device 1001 is 'alice'\n    message key 1001.1\n",
          "    MsgDeliveredEvent: 1001.1 Success (0x00000000)\n",
          "    MCREvent: 1001.1 choice 1 \"Accept\"\n",
          "    LongRspEvent: 1001.1 \"Received, on my way\"\n",
          "21. Connect an SdiClient and watch the status page 'messages'",
          "22. Send a message with a MsgIClient while watching: the page counts it, then its "
          "delivery\n    message key 1001.2\n",
          "    UpdateListEvent: page 3 field 1 = 2\n",
          "    UpdateListEvent: page 3 field 3 = 2\n",
          "    device 5001: Rescue-1, account 50, serial SN5001\n    account 50 has 1 device(s)\n",
          "WCTP: TCP 50220 and TLS 50120 connected and disconnected",
          "26 logins",
          "28. Connect a BdiClient and fetch the billing records of message 1001.1: GetNext(128)\n",
          "    6 of the ",
          " records waiting are of message 1001.1:\n    SEQ    TIME (UTC)  ",
          " ActForwardMessageDelivered  1001       0          1    0      1001.1       delivered\n",
          "demo done: 29 steps\n"})
        EXPECT_TRUE(Has(R.Out, Part)) << Part << "\n" << R.Out;
    // The demo provokes failures on purpose, such as a refused login; they belong to its narrative
    // on standard output and must not reach standard error.
    EXPECT_EQ(R.Err, "");

    const QmcliResult J = Run({"--json", "demo"});
    ASSERT_EQ(J.ExitCode, 0) << J.Err;
    const nlohmann::json Doc = J.Json();
    // The checks below pick steps by index, which is the printed number less one: index 3 is step
    // 4, the first connection. A change in the number of steps would shift them, so the test ends
    // here in that case.
    ASSERT_EQ(Doc["steps"].size(), 29u);
    EXPECT_EQ(Doc["steps"][3]["events"][0]["event"], "ConnectEvent");
    EXPECT_EQ(Doc["steps"][7]["events"][0]["code"], 0x41100203);
    const nlohmann::json& Put = Doc["steps"][11]["events"];
    // Asserted first, because the next check reads the second of these events.
    ASSERT_EQ(Put.size(), 3u);
    EXPECT_EQ(Put[1], (nlohmann::json{{"event", "FileEvent"},
                                      {"file", "system"},
                                      {"action", {{"value", 4}, {"name", "FileMod"}}},
                                      {"dataVersion", 2}}));
    // The event's code, which the library gives sign-extended, as the unsigned number.
    EXPECT_EQ(Doc["steps"][13]["events"][0]["alarms"][0]["code"], 0x80000003u);
    // The step after the one that raised the alarm reports it again, now with the level "Clear".
    EXPECT_EQ(Doc["steps"][14]["events"][0]["alarms"][0]["level"]["name"], "Clear");
    // The delivery report, with its message's key and result.
    const nlohmann::json& Report = Doc["steps"][17]["events"][0];
    EXPECT_EQ(Report["event"], "MsgDeliveredEvent");
    // Text output writes this key as "1001.1"; the document keeps the device and the message
    // number apart.
    EXPECT_EQ(Report["messageKey"], (nlohmann::json{{"device", 1001}, {"msn", 1}}));
    EXPECT_EQ(Report["result"]["code"], 0);
    const nlohmann::json& Watched = Doc["steps"][21]["events"];
    ASSERT_FALSE(Watched.empty());
    // Only the last update is checked. Field 3 is the one that follows the delivery, and its value
    // is 2 because this is the demo's second message.
    EXPECT_EQ(Watched.back(), (nlohmann::json{{"event", "UpdateListEvent"},
                                              {"pageNum", 3},
                                              {"fieldNum", 3},
                                              {"type", {{"value", 1}, {"name", "TypeInt"}}},
                                              {"value", 2}}));
    // The message's billing records: one for each thing that happened to it.
    std::multiset<std::string> Billed;
    for (const nlohmann::json& Record : Doc["steps"][27]["records"]) {
        // The step must list records of this message alone, although others are waiting too.
        EXPECT_EQ(Record["msg"], "1001.1");
        EXPECT_EQ(Record["paddr"], 1001);
        Billed.insert(Record["eventId"].get<std::string>());
    }
    // Six entries, in agreement with the "6 of the " expected in the text output.
    EXPECT_EQ(Billed, (std::multiset<std::string>{"accepted", "queued", "delivered", "read", "mcr",
                                                  "longrsp"}));
    // The simulator's own output must be part of the document, but its contents are not compared.
    EXPECT_FALSE(Doc["simulator"].empty());
}

} // namespace
