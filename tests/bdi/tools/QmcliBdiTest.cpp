// qmcli bdi fetch against the simulator, as a user runs it: a batch as a text table, as CSV and
// as JSON, following records as they arrive until interrupted, usage errors, and the example
// program bdi-fetch collecting every record waiting.
#include "BdiSimFixture.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <memory>

namespace {

// Runs the command line client and an example program as child processes against the simulator and
// checks their output and exit status. Command builds the arguments around the simulator's
// address, Fetch runs one command to its end, and the follow test keeps a child running and reads
// its lines as they come. A record is handed out once, so within a test each fetch continues where
// the one before stopped, and the order of sends and fetches matters.
class QmcliBdi : public BdiSim::BdiSimTest
{
protected:
    // Connection options and --json go before the words bdi fetch, the arguments of the subcommand
    // after them.
    std::vector<std::string> Command(const std::vector<std::string>& Args, bool Json = false) const
    {
        std::vector<std::string> All = {"-H", m_HostP->Address(), "-u", "ops"};
        if (Json) All.push_back("--json");
        All.insert(All.end(), {"bdi", "fetch"});
        All.insert(All.end(), Args.begin(), Args.end());
        return All;
    }
    // Hides the fixture's Fetch, which reads through a native client. The password goes through
    // the environment, not the arguments.
    QmcliResult Fetch(const std::vector<std::string>& Args, bool Json = false) const
    {
        QmcliRun Run;
        Run.Env["QUILLMOR_PASSWORD"] = OpsPw;
        return Run(Command(Args, Json));
    }
};

bool Has(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

TEST_F(QmcliBdi, FetchShowsABatchAsATableAsCsvAndAsJson)
{
    SendRefused(3);
    const QmcliResult Table = Fetch({"--max", "2"});
    ASSERT_EQ(Table.ExitCode, 0) << Table.Err;
    EXPECT_TRUE(Has(Table.Out, "SEQ    TIME (UTC)           ACTIVITY")) << Table.Out;
    EXPECT_TRUE(Has(Table.Out, "\n1      ")) << Table.Out;
    EXPECT_TRUE(
        Has(Table.Out,
            "ActForwardMsgClosed         9999       0          0    2      9999.0       refused\n"))
        << Table.Out;
    EXPECT_TRUE(Has(Table.Out, "\n2 records, 1 still waiting\n")) << Table.Out;

    // The table took records 1 and 2, so only record 3 is left for this batch.
    const QmcliResult Csv = Fetch({"--csv"});
    ASSERT_EQ(Csv.ExitCode, 0) << Csv.Err;
    const std::string Header = "seq,time,activity,module,msn,esn,paddr,gaddr,region,servicePlan,"
                               "msgBits,flags,recordCode,dst,src,msg,sub,eventId,mcr\n";
    ASSERT_EQ(Csv.Out.substr(0, Header.size()), Header);
    EXPECT_TRUE(Has(Csv.Out, "\n3,20")) << Csv.Out;
    // The 40 message bits are the five payload bytes that Send writes; the empty column after them
    // is flags.
    EXPECT_TRUE(Has(Csv.Out, ",ActForwardMsgClosed,System,0,0,9999,0,0,0,40,,2,9999,session "))
        << Csv.Out;
    // One line for the header and one for record 3.
    EXPECT_EQ(std::count(Csv.Out.begin(), Csv.Out.end(), '\n'), 2) << "no summary in CSV";

    SendRefused(1);
    const nlohmann::json Doc = Fetch({}, true).Json();
    ASSERT_EQ(Doc["records"].size(), 1u) << Doc;
    const nlohmann::json& R = Doc["records"][0];
    EXPECT_EQ(R["seq"], 4);
    EXPECT_EQ(R["activity"]["name"], "ActForwardMsgClosed");
    EXPECT_EQ(R["gaddr"], 0);
    EXPECT_EQ(R["dst"], "9999");
    EXPECT_EQ(R["sub"], nullptr);
    EXPECT_EQ(R["eventId"], "refused");
    EXPECT_EQ(Doc["overflow"], false);
    EXPECT_EQ(Doc["remaining"], 0);
}

TEST_F(QmcliBdi, FollowShowsRecordsAsTheyArriveUntilInterrupted)
{
    ChildSetup Setup;
    Setup.Env["QUILLMOR_PASSWORD"] = OpsPw;
    CChildProcess Follow(QMCLI_PATH, Command({"--follow", "--max", "1"}, true), Setup);
    // Waiting for this line makes sure the child is following before the message is sent.
    ASSERT_TRUE(Follow.WaitForLine("{\"following\":true,\"max\":1}")) << Follow.Err();
    ASSERT_EQ(Send(1003), "1003.1");
    // The delivered record is the last of the three; an interrupt before it was printed could
    // leave the output short.
    ASSERT_TRUE(Follow.WaitForLine("\"eventId\":\"delivered\"")) << Follow.Out();
    EXPECT_EQ(Follow.Stop(SIGINT), 0) << Follow.Err();
    QmcliResult Result;
    Result.Out = Follow.Out();
    const std::vector<nlohmann::json> Lines = Result.JsonLines();
    // The opening line, three records and the closing summary.
    ASSERT_EQ(Lines.size(), 5u) << Result.Out;
    EXPECT_EQ(Lines[1]["eventId"], "accepted");
    EXPECT_EQ(Lines[2]["eventId"], "queued");
    EXPECT_EQ(Lines[3]["activity"]["name"], "ActForwardMessageDelivered");
    EXPECT_EQ(Lines[4], (nlohmann::json{{"followed", true}, {"fetched", 3}}));
}

TEST_F(QmcliBdi, UsageErrorsAreFoundBeforeConnecting)
{
    const QmcliResult Both = Fetch({"--csv"}, true);
    EXPECT_EQ(Both.ExitCode, 2);
    EXPECT_TRUE(Has(Both.Err, "--csv: records are CSV or JSON, not both")) << Both.Err;
    const QmcliResult Zero = Fetch({"--max", "0"});
    EXPECT_EQ(Zero.ExitCode, 2);
    EXPECT_TRUE(Has(Zero.Err, "--max")) << Zero.Err;
}

#ifdef BDI_FETCH_PATH
TEST_F(QmcliBdi, TheExampleCollectsEveryRecordWaiting)
{
    SendRefused(3);
    // The path is in single quotes for the shell, and 2>&1 sends error output into the same pipe,
    // so an error message turns up in the comparison.
    const std::string Line = "QUILLMOR_PASSWORD=" + std::string(OpsPw) +
                             " '" BDI_FETCH_PATH "' -n 2 " + m_HostP->Address() + " ops 2>&1";
    FILE* PipeP = ::popen(Line.c_str(), "r");
    ASSERT_TRUE(PipeP);
    std::string Out;
    char Buf[256];
    while (size_t N = std::fread(Buf, 1, sizeof Buf, PipeP))
        Out.append(Buf, N);
    // Waits for the child; 0 means that the command ended normally with status 0.
    EXPECT_EQ(::pclose(PipeP), 0) << Out;
    EXPECT_EQ(Out, "1 ActForwardMsgClosed 9999 9999.0 refused\n"
                   "2 ActForwardMsgClosed 9999 9999.0 refused\n"
                   "3 ActForwardMsgClosed 9999 9999.0 refused\n"
                   "3 records\n");
}
#endif

} // namespace
