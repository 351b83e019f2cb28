// qmcli sdi run as a user would against the simulator: pages and files listed, a page watched
// while a message is sent (text, until interrupted), a log file watched as JSON lines until a
// count, and the usage errors of watch.
#include "SdiSimFixture.h"

#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace SdiSim;

namespace {

class QmcliSdi : public SdiSimTest
{
protected:
    // qmcli -H <simulator> -u ops [--json] sdi Args, --json when Args begin with it.
    std::vector<std::string> Command(std::vector<std::string> Args) const
    {
        std::vector<std::string> Full = {"-H", m_HostP->Address(), "-u", "ops"};
        if (!Args.empty() && Args.front() == "--json") {
            Full.push_back("--json");
            Args.erase(Args.begin());
        }
        Full.push_back("sdi");
        Full.insert(Full.end(), Args.begin(), Args.end());
        return Full;
    }
    QmcliResult Sdi(std::vector<std::string> Args) const
    {
        QmcliRun Run;
        Run.Env = SmallLogEnv;
        Run.Env["QUILLMOR_PASSWORD"] = OpsPw;
        Run.Dir = m_Dir.Path();
        return Run(Command(Args));
    }
    std::unique_ptr<CChildProcess> Background(std::vector<std::string> Args) const
    {
        std::map<std::string, std::string> Env = SmallLogEnv;
        Env["QUILLMOR_PASSWORD"] = OpsPw;
        return std::make_unique<CChildProcess>(QMCLI_PATH, Command(Args),
                                               ChildSetup{Env, {}, m_Dir.Path(), {}});
    }
};

TEST_F(QmcliSdi, ListsPagesAndFiles)
{
    QmcliResult R = Sdi({"pages"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "sessions\nrequests\nmessages\npool\n");
    R = Sdi({"--json", "files"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Json(), (nlohmann::json{{"files", {"qmsim", "transport"}}}));
}

TEST_F(QmcliSdi, WatchesAPageWhileAMessageIsSent)
{
    auto WatchP = Background({"watch", "page", "messages"});
    ASSERT_TRUE(WatchP->WaitForLine("watching page messages (3) (Ctrl-C ends)")) << WatchP->Err();
    ASSERT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 1 = 0")) << WatchP->Out();
    auto MessengerP = Messenger();
    EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
    EXPECT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 1 = 1")) << WatchP->Out();
    EXPECT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 3 = 1")) << WatchP->Out();
    EXPECT_EQ(WatchP->Stop(SIGINT), 0) << WatchP->Err();
    EXPECT_NE(WatchP->Out().find("\nwatched page messages (3): "), std::string::npos)
        << WatchP->Out();
}

TEST_F(QmcliSdi, WatchesALogFileAsJsonLinesUntilACount)
{
    auto WatchP = Background({"--json", "watch", "file", "qmsim", "--count", "1"});
    ASSERT_TRUE(WatchP->WaitForLine("{\"watching\":[{\"file\":\"qmsim\",\"number\":1}]}"))
        << WatchP->Err();
    // A session that goes prints its line.
    Messenger().reset();
    ASSERT_EQ(WatchP->Wait(), 0) << WatchP->Err();
    QmcliResult R;
    R.Out = WatchP->Out();
    const std::vector<nlohmann::json> Lines = R.JsonLines();
    ASSERT_EQ(Lines.size(), 3u) << R.Out;
    EXPECT_EQ(Lines[1]["event"], "MsgListEvent");
    EXPECT_EQ(Lines[1]["fileNum"], 1);
    EXPECT_EQ(Lines[1]["level"], "i");
    EXPECT_NE(Lines[1]["text"].get<std::string>().find("'ops' cmi"), std::string::npos) << R.Out;
    EXPECT_EQ(Lines[2]["seen"], 1);
}

TEST_F(QmcliSdi, RefusesUnknownNamesAndWrongWatches)
{
    struct Case
    {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Err;
    };
    for (const Case& C : std::vector<Case>{
             {{"watch", "page"}, 2, "NAME"},
             {{"watch", "planets", "x"}, 2, "planets"},
             {{"watch", "file", "qmsim", "--count", "0"}, 2, "--count: at least 1, not '0'"},
             {{"watch", "page", "nothing"}, 1, "ObjectNotFound"},
         }) {
        const QmcliResult R = Sdi(C.Args);
        EXPECT_EQ(R.ExitCode, C.ExitCode) << C.Args.back();
        EXPECT_NE(R.Err.find(C.Err), std::string::npos) << R.Err;
    }
}

} // namespace
