// qmcli msg, flex, spl and sim inject run as a user would against qmsim running in the
// background: messages sent and their reports and answers seen with listen (reports kept under a
// cookie until answered), lookups and session settings in text and JSON, the server's refusals,
// device messages injected through qmsim's control socket and shown decoded, FLEX suite payloads
// decoded from files, SPL round trips with the key from a file or the environment, and usage
// errors found before anything connects.
#include "support/FileText.h"
#include "support/Loopback.h"
#include "support/TempDir.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>

namespace {

// The 34 hexadecimal digits give 17 bytes. The refusal case further down uses a key that differs
// from this one in its last byte alone.
constexpr const char* SplKey = "0102030405060708090a0b0c0d0e0f1011";

// A plain, case-sensitive search. An empty Part is found in every text, so a table row needs a
// real text to prove anything.
bool Has(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

// Reduces the lines of a listen to the names of its events, so that a test can check which
// requests came without depending on the order they came in. Duplicates are kept, so a request
// delivered twice shows up as a longer list.
std::vector<std::string> EventNames(const std::vector<nlohmann::json>& Lines)
{
    std::vector<std::string> Names;
    // The opening and closing lines carry no event. The contains check has to come first, because
    // operator[] on a const document requires the member to exist.
    for (const nlohmann::json& L : Lines)
        if (L.contains("event")) Names.push_back(L["event"]);
    // A list compared with this result has to be written in sorted order too, with capitals before
    // small letters: MCREvent comes before MsgXStatusEvent.
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Msg and Qmcli run a command to its end and return its result. Background starts a listener that
// keeps running while the test goes on, and Inject makes the simulator produce the device traffic
// such a listener waits for.
class QmcliMsg : public CQmsimTest
{
protected:
    // qmcli Args in the test's directory, with the password and Env in the environment.
    QmcliResult Qmcli(const std::vector<std::string>& Args,
                      const std::map<std::string, std::string>& Env = {},
                      std::optional<std::string> Input = std::nullopt) const
    {
        QmcliRun Run;
        Run.Env = SmallLogEnv;
        Run.Env["QUILLMOR_PASSWORD"] = OpsPw;
        // insert leaves entries that are already there alone, so Env can add variables but cannot
        // replace the password or a setting from SmallLogEnv.
        Run.Env.insert(Env.begin(), Env.end());
        // Keeps a key set in the shell that runs the tests from reaching qmcli, as the case
        // without any key would then find one. Tests that want the variable pass it in Env and
        // expect it to arrive.
        Run.Unset.push_back("QUILLMOR_SPL_KEY");
        // Lets tests name files relatively: Write("key.txt", ...) and an argument of key.txt mean
        // the same file.
        Run.Dir = m_Dir.Path();
        Run.Input = std::move(Input);
        return Run(Args);
    }
    // qmcli -H <simulator> -u ops [--json] msg Args.
    std::vector<std::string> Command(const std::vector<std::string>& Args, bool Json = false) const
    {
        // The connection options and --json belong to qmcli itself and so stand before msg; Args
        // begins with the subcommand of msg.
        std::vector<std::string> All = {"-H", m_Address, "-u", "ops"};
        if (Json) All.push_back("--json");
        All.push_back("msg");
        All.insert(All.end(), Args.begin(), Args.end());
        return All;
    }
    QmcliResult Msg(const std::vector<std::string>& Args, bool Json = false) const
    {
        return Qmcli(Command(Args, Json));
    }
    // Doesn't go through Qmcli, so it builds the same log settings and password itself. The output
    // is JSON, which is why callers wait for a line with "listening":true and not for the text
    // form.
    std::unique_ptr<CChildProcess> Background(const std::vector<std::string>& Args) const
    {
        std::map<std::string, std::string> Env = SmallLogEnv;
        Env["QUILLMOR_PASSWORD"] = OpsPw;
        return std::make_unique<CChildProcess>(QMCLI_PATH, Command(Args, true),
                                               ChildSetup{Env, {}, m_Dir.Path(), {}});
    }
    // Finds the simulator by its data directory, not by address, so it needs neither -H nor a
    // user. The output is text; a test that wants JSON calls Qmcli itself.
    QmcliResult Inject(const std::vector<std::string>& Args) const
    {
        std::vector<std::string> All = {"sim", "inject", "-d", m_Dir.File("sim")};
        All.insert(All.end(), Args.begin(), Args.end());
        return Qmcli(All);
    }
    // Each call is a separate run of qmcli, so the session that was given the cookie has ended by
    // the time a test uses it. The check is an EXPECT because the fatal ASSERT macros only compile
    // in functions returning void.
    std::string NewCookie() const
    {
        const QmcliResult R = Msg({"cookie", "new"}, true);
        EXPECT_EQ(R.ExitCode, 0) << R.Err;
        return std::to_string(R.Json()["cookie"].get<uint32_t>());
    }
    void Write(const std::string& Name, const std::string& Bytes) const
    {
        // Binary mode stores the bytes unchanged, including zero bytes and line ends. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // next command reads it.
        std::ofstream(m_Dir.File(Name), std::ios::binary) << Bytes;
    }
};

// Three separate runs of qmcli take part: one sends, two listen. They have only the cookie in
// common, so whatever the later runs receive must have been kept by the server under it.
TEST_F(QmcliMsg, ReportsAndAnswersWaitUnderTheCookieUntilAListenAnswersThem)
{
    const std::string Cookie = NewCookie();
    const QmcliResult Sent = Msg({"send", "1001", "Meet at noon", "--cookie", Cookie, "--flags",
                                  "NotifyUponRead,MultipleChoice", "--priority", "3", "--tag", "77",
                                  "--type", "Fwd_Alphanumeric"});
    ASSERT_EQ(Sent.ExitCode, 0) << Sent.Err;
    // Messages to this device are numbered from 1 in each test's simulator, so the key can be
    // checked in full.
    EXPECT_EQ(Sent.Out, "message key 1001.1\n");

    // The first listen answers one request; those it leaves unanswered stay under the cookie.
    const QmcliResult First = Msg({"listen", "--cookie", Cookie, "--count", "1", "-s", "60"}, true);
    ASSERT_EQ(First.ExitCode, 0) << First.Err;
    const std::vector<nlohmann::json> FirstLines = First.JsonLines();
    // One line says that listening has begun, one shows the event and one sums up. The size is
    // asserted because the checks below index into the list.
    ASSERT_EQ(FirstLines.size(), 3u) << First.Out;
    EXPECT_EQ(FirstLines[0]["answer"]["code"], 0);
    EXPECT_EQ(FirstLines[1]["event"], "MsgDeliveredEvent") << First.Out;
    EXPECT_EQ(FirstLines[1]["messageKey"], (nlohmann::json{{"device", 1001}, {"msn", 1}}));
    EXPECT_EQ(FirstLines[1]["result"]["name"], "Success");
    // Without --answer a listener answers Success, which is code 0; the second listen overrides
    // this.
    EXPECT_EQ(FirstLines[1]["answered"]["code"], 0);
    EXPECT_EQ(FirstLines[2], (nlohmann::json{{"listened", true}, {"seen", 1}}));

    // The next gets the device's answers, and not the report that was answered.
    const QmcliResult Rest = Msg(
        {"listen", "--cookie", Cookie, "--count", "3", "-s", "60", "--answer", "0x41700001"}, true);
    ASSERT_EQ(Rest.ExitCode, 0) << Rest.Err;
    const std::vector<nlohmann::json> Lines = Rest.JsonLines();
    // The list has to match exactly, so a MsgDeliveredEvent that came again after its answer would
    // fail here. The text of each event is checked in the loop, whatever its position.
    EXPECT_EQ(EventNames(Lines),
              (std::vector<std::string>{"LongRspEvent", "MCREvent", "MsgXStatusEvent"}))
        << Rest.Out;
    for (const nlohmann::json& L : Lines) {
        // Lines without an event (the closing summary) are passed over: a const document's
        // operator[] must not be asked for a member it does not hold.
        const std::string Event = L.value("event", "");
        if (Event.empty()) continue;
        if (Event == "MCREvent") {
            EXPECT_EQ(L.at("mcr"), 1);
            EXPECT_EQ(L.at("text"), "Accept");
        }
        if (Event == "MsgXStatusEvent") {
            EXPECT_EQ(L.at("status").at("name"), "Read");
        }
        if (Event == "LongRspEvent") {
            EXPECT_EQ(L.at("payload").at("text"), "Received, on my way");
        }
        // All three requests must show the code given with --answer, so the option holds for the
        // whole listen and not just for its first answer.
        EXPECT_EQ(L.at("answered").at("code"), 0x41700001u);
    }
}

// The counterpart of the cookie test: the commands are lines of a script read from standard input
// and run in one session, so no cookie is needed for the reports to reach the listen that follows
// the send.
TEST_F(QmcliMsg, SendAndListenShareTheSessionOfARun)
{
    const QmcliResult R = Qmcli({"-H", m_Address, "-u", "ops", "run", "-"}, {},
                                "msg send 1002 'Are you there?' --flags NotifyUponRead\n"
                                "msg listen --count 3 --seconds 60\n"
                                "msg send 5001 --to group Drill\n"
                                "msg listen --count 4 --seconds 60\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // Each line is searched for separately, so their order is not checked. The group answer is cut
    // to its first 16 characters: "Received, on my way" has 19 and ends after "my ". Of the group
    // message's four requests three are looked for here; the fourth shows only in the count.
    for (const char* Line :
         {"message key 1002.1\n", "listening, answering Success (0x00000000) (Ctrl-C ends)\n",
          "MsgDeliveredEvent: 1002.1 Success (0x00000000)\n", "MsgXStatusEvent: 1002.1 Read\n",
          "LongRspEvent: 1002.1 \"Will do\"\n", "listened: 3 requests\n", "message key 5001.1\n",
          "MsgDeliveredEvent: 5001.1 Success (0x00000000)\n",
          "GroupRspEvent: 5001.1 member 1001 \"Received, on my \"\n",
          "GroupRspEvent: 5001.1 member 1003 \"\"\n", "listened: 4 requests\n"})
        EXPECT_TRUE(Has(R.Out, Line)) << Line << " in\n" << R.Out;
}

// One command that is run twice, once for its text and once for its JSON result.
struct CommandCase
{
    // The arguments after msg. The first is also used to label failures, so the list must not be
    // empty.
    std::vector<std::string> Args;
    std::string Text;    // a part of the text output
    std::string JsonKey; // a member of the JSON result
    // Compared as a JSON value, so its type counts as well: true does not match the string "true".
    nlohmann::json JsonValue;
};

TEST_F(QmcliMsg, LookupsAndSettingsInTextAndJson)
{
    // Every row runs twice, so it must be repeatable, and the sends leave the message number out
    // of the expected text. The bind row gives the SIF in hexadecimal and expects it in decimal:
    // 0x65 is 6 * 16 + 5 = 101. One send takes its payload from standard input through -f -.
    const CommandCase Cases[] = {
        {{"wru", "1001"},
         "1001: latitude 51.5072, longitude -0.1276 (within 10 m)",
         "latitude",
         51.5072},
        {{"alias", "ONCALL"},
         "ONCALL: type 3, address 5001, 3 message device(s)\n  1001 Alice",
         "address",
         5001},
        {{"device-alias", "1002"}, "1002: bob\n", "alias", "bob"},
        {{"device-alias", "2001"}, "2001: mail\n", "device", 2001},
        {{"appid", "42"}, "application id 42\n", "appId", 42},
        {{"bind", "partial", "0x65"}, "bind partial SIF 101: done\n", "bind", "partial"},
        {{"service-level", "on"}, "service-level notifications on\n", "serviceLevel", true},
        {{"subscribe", "3"}, "subscribed to device changes of mask 3\n", "subscription", 3},
        {{"send", "2001", "--to", "is", "-f", "-"}, "message key 2001.", "to", "is"},
        {{"send", "5001", "--to", "group", "Drill at 3"}, "message key 5001.", "to", "group"},
    };
    for (const CommandCase& C : Cases) {
        const QmcliResult Text = Msg(C.Args);
        EXPECT_EQ(Text.ExitCode, 0) << C.Args[0] << ": " << Text.Err;
        EXPECT_TRUE(Has(Text.Out, C.Text)) << Text.Out;
        const QmcliResult Json = Msg(C.Args, true);
        // Fatal, unlike the check of the text run, because the next line parses the output as
        // JSON.
        ASSERT_EQ(Json.ExitCode, 0) << C.Args[0] << ": " << Json.Out << Json.Err;
        EXPECT_EQ(Json.Json()[C.JsonKey], C.JsonValue) << Json.Out;
    }
    // A FLEX suite payload reads back as it was given, with its addresses or without.
    const std::string Long(300, 'z');
    // 300 bytes is deliberately above 255: that limit holds only for a payload with addresses, as
    // the usage errors below show, so this one must come back whole.
    const nlohmann::json Bare = Msg({"send", "1002", "--flex", Long}, true).Json();
    EXPECT_EQ(Bare["payload"]["flex"]["content"]["text"], Long);
    EXPECT_EQ(Bare["payload"]["flex"]["to"], nlohmann::json::array());
    const nlohmann::json Addressed = Msg({"send", "1002", "--flex", "--flex-to",
                                          "E:ops@example.org", "--flex-to", "P:1002", "Gate 4"},
                                         true)
                                         .Json();
    EXPECT_EQ(Addressed["payload"]["flex"]["content"]["text"], "Gate 4");
    // The addresses keep the order of the options, and the letter and colon that gave their kind
    // are no longer part of the address.
    EXPECT_EQ(Addressed["payload"]["flex"]["to"][0]["address"], "ops@example.org");
    EXPECT_EQ(Addressed["payload"]["flex"]["to"][1]["address"], "1002");

    const nlohmann::json Alias = Msg({"alias", "alice"}, true).Json();
    EXPECT_EQ(Alias["records"][0]["first"], "Alice");
    // A mask without flags still has its list of names, which is then empty rather than left out.
    EXPECT_EQ(Alias["flags"], (nlohmann::json{{"mask", 0}, {"names", nlohmann::json::array()}}));

    // A cookie given out is taken back by a later session; one never given is refused.
    const std::string Cookie = NewCookie();
    // This is a new session, so success shows that the cookie outlives the one it was given to.
    EXPECT_EQ(Msg({"cookie", "set", Cookie}).ExitCode, 0);
    const QmcliResult Unknown = Msg({"cookie", "set", "0x12345"}, true);
    EXPECT_EQ(Unknown.ExitCode, 1);
    EXPECT_EQ(Unknown.Json()["error"]["name"], "InvalidCookie") << Unknown.Out;
}

// Message is what follows "qmcli: " on standard error. It may stop early, as most rows do by
// leaving out the numeric code.
struct RefusalCase
{
    std::vector<std::string> Args;
    std::string Message;
};

TEST_F(QmcliMsg, ServerRefusalsExitOneWithTheirCode)
{
    // Device 1001 exists, yet sending to it as a group finds nothing: the kind given with --to
    // decides where the number is looked up. The bind row is refused because each row is a session
    // of its own and this one has bound nothing before asking for decoding.
    const RefusalCase Cases[] = {
        {{"send", "1004", "hi"}, "send: DeviceNotEnabled (0x41700004)"},
        {{"send", "9999", "hi"}, "send: NoSuchDevice"},
        {{"send", "1001", "--to", "group", "hi"}, "send: NoSuchDevice"},
        {{"wru", "1003"}, "wru: DeviceNotRegistered"},
        {{"alias", "nobody"}, "alias: NoSuchDevice"},
        {{"bind", "decode", "7"}, "bind decode: UnBoundSif"},
    };
    for (const RefusalCase& C : Cases) {
        const QmcliResult R = Msg(C.Args);
        EXPECT_EQ(R.ExitCode, 1) << C.Message << ": " << R.Err;
        EXPECT_TRUE(Has(R.Err, "qmcli: " + C.Message)) << R.Err;
    }
}

TEST_F(QmcliMsg, InjectedDeviceMessagesReachTheListenerDecoded)
{
    // The listener binds the devices' SIF and has the server decode their long messages.
    auto ListenP = Background({"listen", "--bind", "100", "--decode", "--count", "2", "-s", "60"});
    // Nothing may be injected before this line appears, or the message could arrive while the SIF
    // is not yet bound and the listener would wait for a second request in vain.
    ASSERT_TRUE(ListenP->WaitForLine("\"listening\":true")) << ListenP->Err();
    // The text holds a semicolon and an opening brace, and must come back unchanged in the decoded
    // message below, so neither may be taken as part of the command on its way to the simulator.
    const QmcliResult Long = Inject({"longmsg", "--device", "1001", "--text", "Late; node x {"});
    ASSERT_EQ(Long.ExitCode, 0) << Long.Err;
    EXPECT_TRUE(Has(Long.Out, "injected longmsg 1001.")) << Long.Out;
    ASSERT_EQ(Inject({"miscmsg", "--device", "1002", "--data", "0x7"}).ExitCode, 0);
    // The listener ends by itself after its two requests, so no signal is needed, and its output
    // is complete once Wait returns.
    ASSERT_EQ(ListenP->Wait(), 0) << ListenP->Err();

    // Only borrowed for its line parser: the output of the background process is put into a result
    // so that JsonLines can split it.
    QmcliResult Listened;
    Listened.Out = ListenP->Out();
    const std::vector<nlohmann::json> Lines = Listened.JsonLines();
    // The opening line, two events and the summary. The events can be checked by position because
    // the first injection had finished before the second began.
    ASSERT_EQ(Lines.size(), 4u) << Listened.Out;
    EXPECT_EQ(Lines[1]["event"], "DecodedLongMsgEvent");
    EXPECT_EQ(Lines[1]["decoded"]["sender"]["address"], "alice");
    EXPECT_EQ(Lines[1]["decoded"]["content"]["text"], "Late; node x {");
    EXPECT_EQ(Lines[2]["event"], "MiscDataMsgEvent");
    EXPECT_EQ(Lines[2]["data"], 7);

    // Without the server's decoding, a FLEX suite payload is decoded by qmcli itself; a device's
    // message injected for an application id goes to the sessions that set it.
    std::map<std::string, std::string> Env = SmallLogEnv;
    Env["QUILLMOR_PASSWORD"] = OpsPw;
    // Started directly, as Background can only build a single msg command. The application id is
    // set in the session before it listens, and the script runs in text form, so the line waited
    // for is the text one.
    CChildProcess Run(
        QMCLI_PATH, {"-H", m_Address, "-u", "ops", "run", "-"},
        ChildSetup{Env, {}, m_Dir.Path(), "msg appid 7\nmsg listen --count 1 -s 60\n"});
    ASSERT_TRUE(Run.WaitForLine("listening, answering")) << Run.Err();
    // The literal is split after \x1a because a hexadecimal escape takes every hexadecimal digit
    // that follows, and E, a and b are such digits.
    ASSERT_EQ(Inject({"longmsg", "--device", "1001", "--appid", "7", "--text",
                      "\xfd\x1a"
                      "Eab\xc2\x02hi"})
                  .ExitCode,
              0);
    ASSERT_EQ(Run.Wait(), 0) << Run.Err();
    // The number is 2 because the text injected above was this device's first message.
    EXPECT_TRUE(Has(Run.Out(), "LongMsgEvent: 1001.2 FLEX suite: PlainTxt \"hi\" to ab (Email)\n"))
        << Run.Out();

    // What qmsim refuses fails the command with its answer.
    const QmcliResult NoMessage = Inject({"read", "--device", "1001", "--msn", "99"});
    // Code 1 means that qmsim was reached and said no; the directory without a simulator below
    // gives 3, the code for a failed connection.
    EXPECT_EQ(NoMessage.ExitCode, 1);
    EXPECT_TRUE(Has(NoMessage.Err, "sim inject: error line")) << NoMessage.Err;
    const QmcliResult NoSim =
        Qmcli({"sim", "inject", "read", "--device", "1", "-d", m_Dir.File("nowhere")});
    EXPECT_EQ(NoSim.ExitCode, 3);
}

TEST_F(QmcliMsg, ChangesAndDeviceMessagesOfEveryKindReadAsTheSchemaSays)
{
    // The count covers the four kinds of the loop and the extra datachanged after it: 4 + 1 = 5.
    // The options ask for each sort of notification, so the injected kinds all have a listener.
    auto ListenP = Background({"listen", "--bind", "100", "--service-level", "--subscribe", "3",
                               "--count", "5", "-s", "60"});
    ASSERT_TRUE(ListenP->WaitForLine("\"listening\":true")) << ListenP->Err();
    for (const char* Kind : {"servicelevel", "aliaschanged", "datachanged", "cannedmsg"}) {
        // Only the device is given, so details such as the zone and the canned text checked below
        // are values that the simulator side fills in.
        const QmcliResult R =
            Qmcli({"--json", "sim", "inject", Kind, "--device", "1001", "-d", m_Dir.File("sim")});
        ASSERT_EQ(R.ExitCode, 0) << Kind << ": " << R.Err;
        EXPECT_EQ(R.Json()["kind"], Kind);
    }
    // The fifth request, which ends the listener. Its index is given explicitly so that it can be
    // told from the datachanged of the loop.
    ASSERT_EQ(Inject({"datachanged", "--device", "1002", "--index", "4"}).ExitCode, 0);
    ASSERT_EQ(ListenP->Wait(), 0) << ListenP->Err();
    QmcliResult Listened;
    Listened.Out = ListenP->Out();
    const std::vector<nlohmann::json> Lines = Listened.JsonLines();
    // The opening line, five events and the summary: 1 + 5 + 1 = 7.
    ASSERT_EQ(Lines.size(), 7u) << Listened.Out;
    EXPECT_EQ(Lines[1]["event"], "ServiceLevelEvent");
    EXPECT_EQ(Lines[1]["serviceLevel"]["zone"], 3);
    // The whole object is compared, so a member added to the event or missing from it fails the
    // test.
    EXPECT_EQ(
        Lines[2],
        (nlohmann::json{{"event", "AliasChangedEvent"},
                        {"device", 1001},
                        {"answered", {{"code", 0}, {"hex", "0x00000000"}, {"name", "Success"}}}}));
    EXPECT_EQ(Lines[3]["event"], "AddDataChngEvent");
    EXPECT_EQ(Lines[4]["event"], "CanMsgEvent");
    EXPECT_EQ(Lines[4]["canned"]["text"], "On my way");
    EXPECT_EQ(Lines[5]["dataIndex"], 4);
}

TEST_F(QmcliMsg, FlexDecodeShowsFormatAddressesAndContent)
{
    // Split so that the escape \x1a does not swallow the letters after it, which are hexadecimal
    // digits.
    Write("bmo.bin", "\xfd\x1a"
                     "Eab\xc2\x02hi");
    Write("bare.bin", "\xfdhello");
    Write("other.bin", "xx");
    const QmcliResult Text = Qmcli({"flex", "decode", "bmo.bin"});
    EXPECT_EQ(Text.ExitCode, 0) << Text.Err;
    EXPECT_EQ(Text.Out, "PlainTxt \"hi\" to ab (Email)\n");
    const QmcliResult Json = Qmcli({"--json", "flex", "decode", "-"}, {}, "\xfdhello");
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    // The first byte marks the format and is not counted: six bytes go in and the content is five.
    EXPECT_EQ(Json.Json()["content"], (nlohmann::json{{"length", 5}, {"text", "hello"}}));
    EXPECT_EQ(Json.Json()["to"], nlohmann::json::array());
    // Content that is not UTF-8 text is shown as hexadecimal.
    Write("binary.bin", "\xfd\x01\x02h\xe9");
    // Four bytes follow the format byte: 01, 02, the letter h, which is 68, and e9. The last one
    // makes the content invalid as UTF-8, so all of it is shown in hexadecimal, h included.
    EXPECT_EQ(Qmcli({"flex", "decode", "binary.bin"}).Out, "PlainTxt 4 bytes 010268e9\n");
    EXPECT_EQ(Qmcli({"--json", "flex", "decode", "binary.bin"}).Json()["content"],
              (nlohmann::json{{"length", 4}, {"hexData", "010268e9"}}));
    const QmcliResult Bad = Qmcli({"--json", "flex", "decode", "other.bin"});
    EXPECT_EQ(Bad.ExitCode, 1);
    // The name of the file stands before the decoder's message.
    EXPECT_EQ(Bad.Json()["error"]["message"],
              "other.bin: Decoding of payload has failed.  Unknown encoding type.");
}

TEST_F(QmcliMsg, SplRoundTripsWithTheKeyFromAFileOrTheEnvironment)
{
    // The line end after the key has to be accepted, as an editor or echo would leave one.
    Write("key.txt", std::string(SplKey) + "\n");
    // The length is passed because the first byte is zero and a plain C string would end there: 2
    // + 7 + 1 = 10 bytes.
    Write("payload.bin", std::string("\x00\x01payload\xff", 10));
    const QmcliResult Enc =
        Qmcli({"spl", "encrypt", "payload.bin", "-o", "payload.spl", "--key-file", "key.txt"});
    ASSERT_EQ(Enc.ExitCode, 0) << Enc.Err;
    EXPECT_EQ(Enc.Out,
              "encrypted 10 bytes of payload.bin into 20 bytes of payload.spl (key id 1)\n");
    const std::string Wrapped = FileText(m_Dir.File("payload.spl"));
    ASSERT_EQ(Wrapped.size(), 20u);
    EXPECT_EQ(Wrapped.substr(0, 3), "\x11\x2c\x01");

    const QmcliResult Dec =
        Qmcli({"spl", "decrypt", "payload.spl"}, {{"QUILLMOR_SPL_KEY", SplKey}});
    ASSERT_EQ(Dec.ExitCode, 0) << Dec.Err;
    // Without -o the decrypted bytes go to standard output as they are, with no line end or
    // message added.
    EXPECT_EQ(Dec.Out, std::string("\x00\x01payload\xff", 10));
    // The key is only in MY_KEY here, since Qmcli removes the default variable, so success shows
    // that --key-env was followed.
    const QmcliResult Named =
        Qmcli({"--json", "spl", "decrypt", "payload.spl", "-o", "out.bin", "--key-env", "MY_KEY"},
              {{"MY_KEY", SplKey}});
    ASSERT_EQ(Named.ExitCode, 0) << Named.Err;
    EXPECT_EQ(Named.Json()["outputBytes"], 10);
    EXPECT_EQ(FileText(m_Dir.File("out.bin")), std::string("\x00\x01payload\xff", 10));
    // An existing output is kept unless forced.
    EXPECT_EQ(Qmcli({"spl", "decrypt", "payload.spl", "-o", "out.bin", "--key-env", "MY_KEY"},
                    {{"MY_KEY", SplKey}})
                  .ExitCode,
              1);

    // Another key fails the check sum; no key at all, or one that does not read, is a usage error.
    const QmcliResult Wrong = Qmcli({"spl", "decrypt", "payload.spl"},
                                    {{"QUILLMOR_SPL_KEY", "0102030405060708090a0b0c0d0e0f10ff"}});
    // Code 1, not 2: the key reads well and only the message does not fit it.
    EXPECT_EQ(Wrong.ExitCode, 1);
    EXPECT_TRUE(Has(Wrong.Err, "not an SPL message of this key")) << Wrong.Err;
    EXPECT_EQ(Qmcli({"spl", "decrypt", "payload.spl"}).ExitCode, 2);
    // Two bytes are too few for a key. The value is also searched for in the error text, which
    // must not repeat it.
    const QmcliResult Short =
        Qmcli({"spl", "encrypt", "payload.bin"}, {{"QUILLMOR_SPL_KEY", "0102"}});
    EXPECT_EQ(Short.ExitCode, 2);
    EXPECT_FALSE(Has(Short.Err, "0102")) << "the key is never shown: " << Short.Err;
}

struct UsageCase
{
    std::vector<std::string> Args; // after qmcli -H <nothing there> -u ops
    std::string Message;           // a part of the message on standard error
};

TEST_F(QmcliMsg, UsageErrorsExitTwoBeforeAnythingConnects)
{
    // Nothing listens at this address: a command that tried to connect would exit 3.
    const std::string Unserved = QmTest::RandomLoopback();
    // Many rows sit just past a limit: 256 where 255 is the most, 65536 for a SIF, 2147483648 for
    // an id. Ranges differ between commands: send refuses address 0, while wru allows numbers from
    // 0. Other rows pair options that exclude or need each other, such as --flex-to without
    // --flex.
    const UsageCase Cases[] = {
        {{"msg"}, "A subcommand is required"},
        {{"msg", "send"}, "ADDRESS is required"},
        {{"msg", "send", "0", "hi"}, "ADDRESS: a number from 1 to 4294967295, not '0'"},
        {{"msg", "send", "1001", "hi", "-f", "x.txt"}, "TEXT: give TEXT or --file, not both"},
        {{"msg", "send", "1001", "--to", "planet"}, "--to: one of device, is, group"},
        {{"msg", "send", "1001", "--priority", "256"}, "--priority: a number from 0 to 255"},
        {{"msg", "send", "1001", "--type", "Fwd_Loud"}, "--type: one of Fwd_Tone"},
        {{"msg", "send", "1001", "--flags", "Urgent"}, "--flags: a number or names of NoFlags"},
        {{"msg", "send", "1001", "--flex-to", "E:a@b"}, "--flex-to: addresses are for a --flex"},
        {{"msg", "send", "1001", "--flex", "--flex-to", "Q:x"}, "--flex-to: L:TEXT with L one"},
        {{"msg", "send", "1001", "--flex", "--flex-to", "P:7", std::string(256, 'a')},
         "--flex: a FLEX suite payload with addresses carries at most 255 bytes"},
        {{"msg", "send", "1001", "--flex",
          "\x1a"
          "x"},
         "--flex: content that starts with"},
        {{"msg", "send", "1001", "--cookie", "0"}, "--cookie: a number from 1 to 4294967295"},
        {{"msg", "listen", "--decode"}, "--decode: needs the SIF of --bind"},
        {{"msg", "listen", "--bind", "1", "--partial-bind", "2"}, "--bind: give --bind or"},
        {{"msg", "listen", "--count", "0"}, "--count: at least 1, not '0'"},
        {{"msg", "wru", "x"}, "ADDRESS: a number from 0 to 4294967295, not 'x'"},
        {{"msg", "appid", "2147483648"}, "ID: a number from 0 to 2147483647"},
        {{"msg", "bind", "full", "65536"}, "SIF: a number from 0 to 65535"},
        {{"msg", "bind", "twice", "1"}, "twice"},
        {{"msg", "cookie", "set"}, "COOKIE is required"},
        {{"msg", "service-level", "maybe"}, "STATE: one of on, off"},
        {{"msg", "subscribe", "-1"}, "MASK: a number from 0 to 2147483647"},
        {{"flex", "decode"}, "FILE is required"},
        {{"spl", "encrypt", "x", "--key", "0102"}, "--key"},
        {{"spl", "encrypt", "x", "--key-file", "k", "--key-env", "K"}, "excludes"},
        {{"sim", "inject", "read"}, "--device is required"},
        {{"sim", "inject", "longmsg", "--device", "1", "--code", "3"},
         "--code: longmsg does not take code"},
        {{"sim", "inject", "mcr", "--device", "1", "--mcr", "one"}, "--mcr: a number, not 'one'"},
    };
    for (const UsageCase& C : Cases) {
        std::vector<std::string> Args = {"-H", Unserved, "-u", "ops"};
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        const QmcliResult R = Qmcli(Args);
        EXPECT_EQ(R.ExitCode, 2) << C.Message << ": " << R.Err;
        // Only a part is compared, so the names listed after "one of" can grow without changing
        // most rows.
        EXPECT_TRUE(Has(R.Err, C.Message)) << R.Err;
        EXPECT_EQ(R.Out, "") << C.Message;
    }
    // A local file that does not read fails the command before it connects.
    const QmcliResult Missing =
        Qmcli({"-H", Unserved, "-u", "ops", "msg", "send", "1001", "-f", "missing.txt"});
    // Neither 2, as the command line itself is right, nor 3, as no connection was tried.
    EXPECT_EQ(Missing.ExitCode, 1);
    EXPECT_TRUE(Has(Missing.Err, "qmcli: missing.txt: No such file or directory")) << Missing.Err;
    // A server that is not there is a connection failure.
    const QmcliResult NoServer = Qmcli({"-H", Unserved, "-u", "ops", "msg", "wru", "1001"});
    // Also backs up the loop above: the address really refuses connections, so a command that
    // exits with 2 there cannot have tried one.
    EXPECT_EQ(NoServer.ExitCode, 3) << NoServer.Err;
    // The address was given without a port, so the one in the message is the default that qmcli
    // adds.
    EXPECT_TRUE(Has(NoServer.Err, "cannot connect to " + Unserved + ":50204")) << NoServer.Err;
}

} // namespace
