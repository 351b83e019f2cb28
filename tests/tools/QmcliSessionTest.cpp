// The session that every interface's qmcli commands share, for an interface other than system
// status, against qmsim running in the background: the body's document is the command's result
// and the interface's own events are queued; the commands of one run share the session of their
// interface, host, module, transport and user; what the library raises in the body becomes a
// failure of the command, with its code or parameter, and the session stays; the family asks for
// the login, and the module gives the port.
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/BareClient.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/GlobalOptions.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/SessionPool.h"
#include "support/ActorTestSupport.h"
#include "support/CScopedEnv.h"
#include "support/TempDir.h"
#include "support/tools/QmsimChild.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Tavrin::QuillmorDotNet;

namespace {

constexpr const char* Password = "probe-Pw-5";

// An interface whose client only connects, over the queue statistics protocol; its one event of
// its own follows each connection.
struct ProbeInterface
{
    using ClientType = BareClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Sqi;

    static std::unique_ptr<BareClient> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP, ModuleType Module,
                                                  TransportType Transport)
    {
        return std::make_unique<BareClient>(ConfigP, Host, User, PasswordP, Module, Transport);
    }
    static void QueueEvents(BareClient& Client, const QmcliEventPush& Push)
    {
        Client.ConnectEvent.Add([Push](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
            Push(QmcliEvent::Plain("ProbeEvent"));
        });
    }
};

using ProbeSession = TInterfaceSession<ProbeInterface>;

struct ProbeRun
{
    std::optional<CCliError> Failure;
    std::string Out;
    std::string Err;
};

class QmcliSession : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSimAccounts(m_Dir.File("accounts.cfg"), {{"ops", Password}});
        m_Address =
            StartQmsim(m_Dir.File("sim"), {"--accounts", m_Dir.File("accounts.cfg")}, &m_SimP);
        ASSERT_FALSE(m_Address.empty());
    }

    // qmcli's global options Options and "probe calls run", whose body is Body, as the command
    // line selects them, once for each of Bodies in one run; the run's sessions end before the
    // output is taken.
    std::vector<ProbeRun> RunAll(const std::vector<std::string>& Options,
                                 const std::vector<TResultBody<ProbeInterface>>& Bodies) const
    {
        std::ostringstream Out;
        std::ostringstream Err;
        CCliContext Ctx(Out, Err);
        std::vector<ProbeRun> Runs;
        for (const TResultBody<ProbeInterface>& Body : Bodies) {
            CCliContext Command(Ctx);
            CLI::App Program;
            AddGlobalOptions(Program, Command.Options());
            CLI::App& Calls = *Program.add_subcommand("probe")->add_subcommand("calls");
            AddSessionCommand<ProbeInterface>(
                Calls, Command, "run", "", Body, [](std::ostream& Text, const nlohmann::json& Doc) {
                    Text << Doc["event"].get<std::string>() << " on port " << Doc["port"] << '\n';
                });
            std::vector<const char*> Argv = {"qmcli", "-H", m_Address.c_str()};
            for (const std::string& O : Options)
                Argv.push_back(O.c_str());
            for (const char* WordP : {"probe", "calls", "run"})
                Argv.push_back(WordP);
            Program.parse(int(Argv.size()), Argv.data());
            Command.Output().SetJson(Command.Options().Json);
            ProbeRun R;
            try {
                Command.Action()();
            } catch (const CCliError& E) {
                R.Failure = E;
            }
            Runs.push_back(R);
        }
        Ctx.Sessions().Close(Ctx.Output());
        Runs.back().Out = Out.str();
        Runs.back().Err = Err.str();
        return Runs;
    }
    ProbeRun Run(const std::vector<std::string>& Options, TResultBody<ProbeInterface> Body) const
    {
        return RunAll(Options, {std::move(Body)}).back();
    }

    AceScope m_Ace;
    CScopedEnv m_LogSize{"QuillmorLogSizeKb", "64"};
    CScopedEnv m_Password{"QUILLMOR_PASSWORD", Password};
    CScopedEnv m_User{"QUILLMOR_USER", nullptr};
    TempDir m_Dir;
    std::unique_ptr<CChildProcess> m_SimP;
    std::string m_Address;
};

TEST_F(QmcliSession, TheBodyMakesTheResultAndTheInterfacesEventsAreQueued)
{
    const auto Body = [](ProbeSession& S, const CSecret&) {
        const std::optional<QmcliEvent> E = S.WaitFor("ProbeEvent", std::chrono::seconds(10));
        return nlohmann::json{{"event", E ? E->Name : "none"}, {"port", S.Events().Port()}};
    };
    const ProbeRun Text = Run({"-u", "ops"}, Body);
    ASSERT_FALSE(Text.Failure) << Text.Failure->what();
    EXPECT_EQ(Text.Out, "ProbeEvent on port 50204\n");
    EXPECT_EQ(Text.Err, "");

    const ProbeRun Json = Run({"-u", "ops", "--json"}, Body);
    ASSERT_FALSE(Json.Failure) << Json.Failure->what();
    // A command of a run prints its document as a line.
    EXPECT_EQ(Json.Out, "{\"event\":\"ProbeEvent\",\"port\":50204}\n");
    // The client was the interface's own: the server saw its protocol.
    EXPECT_TRUE(m_SimP->WaitForLine("'ops' sqi TCP 50204 session ")) << m_SimP->Out();
}

struct RaisedCase
{
    const char* NameP;
    std::function<void()> Raise;
    std::string Message;
    nlohmann::json Detail;
};

TEST_F(QmcliSession, WhatTheLibraryRaisesIsAFailureOfTheCommandWithItsCode)
{
    const RaisedCase Cases[] = {
        {"refusal",
         [] { throw GeneralException(0x41200001); },
         "calls run: FileNotFound (0x41200001)",
         {{"code", 0x41200001}, {"hex", "0x41200001"}, {"name", "FileNotFound"}}},
        {"refusal without a code", [] { throw GeneralException("not now"); }, "calls run: not now",
         nlohmann::json::object()},
        {"parse error",
         [] { throw ParsingException(7, 0x41000403); },
         "calls run: the file does not read: ParseError (0x41000403) at line 8",
         {{"code", 0x41000403}, {"hex", "0x41000403"}, {"name", "ParseError"}}},
        {"parse error without a line",
         [] { throw ParsingException(0xFFFFFFFF, 0x41000403); },
         "calls run: the file does not read: ParseError (0x41000403)",
         {{"code", 0x41000403}, {"hex", "0x41000403"}, {"name", "ParseError"}}},
        {"argument",
         [] { throw ArgumentOutOfRangeException("level", "level is out of range."); },
         "calls run: level is out of range.",
         {{"parameter", "level"}}},
        {"command failure",
         [] {
             throw CCliError("its own words", {{"file", "x.cfg"}});
         },
         "its own words",
         {{"file", "x.cfg"}}},
    };
    for (const RaisedCase& C : Cases) {
        const ProbeRun R = Run({"-u", "ops"}, [&C](ProbeSession&, const CSecret&) {
            C.Raise();
            return nlohmann::json();
        });
        ASSERT_TRUE(R.Failure) << C.NameP;
        EXPECT_EQ(R.Failure->what(), C.Message) << C.NameP;
        EXPECT_EQ(R.Failure->Detail(), C.Detail) << C.NameP;
        EXPECT_EQ(R.Out, "") << C.NameP;
        // The session stays, and is disconnected as the run ends.
        EXPECT_EQ(R.Err, "") << C.NameP;
    }
}

TEST_F(QmcliSession, TheFamilyAsksForTheLoginAndTheModuleGivesThePort)
{
    const auto Unreached = [](ProbeSession&, const CSecret&) -> nlohmann::json {
        ADD_FAILURE() << "the body ran";
        return nullptr;
    };
    const ProbeRun NoUser = Run({}, Unreached);
    ASSERT_TRUE(NoUser.Failure);
    EXPECT_STREQ(NoUser.Failure->what(), "probe needs a user id (--user or QUILLMOR_USER)");
    EXPECT_EQ(NoUser.Failure->ExitCode(), 2);
    const ProbeRun NoPort = Run({"-u", "ops", "-m", "SMTP"}, Unreached);
    ASSERT_TRUE(NoPort.Failure);
    EXPECT_STREQ(NoPort.Failure->what(), "module SMTP has no server port");
    EXPECT_EQ(NoPort.Failure->ExitCode(), 2);
    const ProbeRun Refused = Run({"-u", "other"}, Unreached);
    ASSERT_TRUE(Refused.Failure);
    EXPECT_EQ(Refused.Failure->what(), "login refused by " + m_Address +
                                           ":50204 (System over tcp, interface sqi): BadAccount "
                                           "(0x41100203)");
    EXPECT_EQ(Refused.Failure->ExitCode(), 1);
    EXPECT_EQ(Refused.Failure->Detail()["code"], 0x41100203);
    EXPECT_EQ(Refused.Failure->Detail()["port"], 50204);
}

TEST_F(QmcliSession, TheCommandsOfARunShareTheSessionOfTheirInterfaceAndServer)
{
    // The first command takes the event that follows the connection; the second finds it taken
    // in the same session.
    std::vector<const CInterfaceSession*> Seen;
    const auto First = [&Seen](ProbeSession& S, const CSecret&) {
        Seen.push_back(&S);
        const std::optional<QmcliEvent> E = S.WaitFor("ProbeEvent", std::chrono::seconds(10));
        return nlohmann::json{{"event", E ? E->Name : "none"}, {"port", S.Events().Port()}};
    };
    const auto Second = [&Seen](ProbeSession& S, const CSecret&) {
        Seen.push_back(&S);
        return nlohmann::json{{"event", S.Events().Taken().back().Name},
                              {"port", S.Events().Port()}};
    };
    const std::vector<ProbeRun> Runs = RunAll({"-u", "ops"}, {First, Second});
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0], Seen[1]);
    EXPECT_EQ(Runs.back().Out, "ProbeEvent on port 50204\nProbeEvent on port 50204\n");
}

} // namespace
