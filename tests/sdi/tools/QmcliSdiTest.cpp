// qmcli sdi run as a user would against the simulator: pages and files listed, a page watched
// while a message is sent (text, until interrupted), a log file watched as JSON lines until a
// count, and the usage errors of watch.
#include "SdiSimFixture.h"

#include "support/tools/SimQmcli.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace SdiSim;

namespace {

// Runs each command as a process of its own against the fixture's simulator: Sdi for commands that
// end by themselves, Background for a watch, so that the test can act while it runs.
class QmcliSdi : public SdiSimTest
{
protected:
    QmcliResult Sdi(std::vector<std::string> Args) const { return Qmcli()(std::move(Args)); }
    std::unique_ptr<CChildProcess> Background(std::vector<std::string> Args) const
    {
        return Qmcli().Background(std::move(Args));
    }
    // Built anew on each call from the address of the running host, so no state passes from one
    // command to the next.
    SimQmcli Qmcli() const { return {m_HostP->Address(), "ops", OpsPw, m_Dir.Path(), "sdi"}; }
};

TEST_F(QmcliSdi, ListsPagesAndFiles)
{
    QmcliResult R = Sdi({"pages"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // The order counts too: messages is third here, and the watch test sees it reported as number
    // 3.
    EXPECT_EQ(R.Out, "sessions\nrequests\nmessages\npool\nprocess\n");
    R = Sdi({"--json", "files"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Json(), (nlohmann::json{{"files", {"qmsim", "transport"}}}));
}

TEST_F(QmcliSdi, WatchesAPageWhileAMessageIsSent)
{
    auto WatchP = Background({"watch", "page", "messages"});
    ASSERT_TRUE(WatchP->WaitForLine("watching page messages (3) (Ctrl-C ends)")) << WatchP->Err();
    // Waiting for the 0 before sending shows that the watch already receives values, so the 1
    // below is a change caused by this message and not the first value seen.
    ASSERT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 1 = 0")) << WatchP->Out();
    auto MessengerP = Messenger();
    EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
    EXPECT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 1 = 1")) << WatchP->Out();
    EXPECT_TRUE(WatchP->WaitForLine("UpdateListEvent: page 3 field 3 = 1")) << WatchP->Out();
    // An interrupt is the normal end of a watch: the exit code is 0 and a closing line follows.
    // The newline in the text searched for makes sure that it starts a line.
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
    // With a count of 1 the watch ends by itself after one message. Out is read only after this,
    // so it holds the closing line as well.
    ASSERT_EQ(WatchP->Wait(), 0) << WatchP->Err();
    // Filled by hand from the background process, to use the JSON line parsing of QmcliResult.
    QmcliResult R;
    R.Out = WatchP->Out();
    const std::vector<nlohmann::json> Lines = R.JsonLines();
    // The line already waited for, one event, and the closing line with the number seen.
    ASSERT_EQ(Lines.size(), 3u) << R.Out;
    EXPECT_EQ(Lines[1]["event"], "MsgListEvent");
    EXPECT_EQ(Lines[1]["fileNum"], 1);
    EXPECT_EQ(Lines[1]["level"], "i");
    EXPECT_NE(Lines[1]["text"].get<std::string>().find("'ops' cmi"), std::string::npos) << R.Out;
    EXPECT_EQ(Lines[2]["seen"], 1);
}

TEST_F(QmcliSdi, RefusesUnknownNamesAndWrongWatches)
{
    // Exit code 2 stands for arguments that are wrong in themselves, 1 for a well formed watch of
    // a page that does not exist. Err is only a part of the error output, so the wording around it
    // is free to change.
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
