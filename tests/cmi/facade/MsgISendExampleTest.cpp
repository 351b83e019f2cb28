// The example program msgi-send against the server kit: the kit answers its message with a key
// and then reports the message delivered; the program answers the report, says so and exits 0.
#ifdef MSGI_SEND_PATH

#include "MsgIFacadeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sys/wait.h>

using namespace MsgIFacadeTest;

namespace {

struct ExampleRun
{
    std::string Output;
    int ExitCode = -1;
};

// The program run with these arguments, its standard output and error as one text.
ExampleRun RunExample(const std::string& Arguments)
{
    const std::string Command =
        "QUILLMOR_PASSWORD=secret '" MSGI_SEND_PATH "' " + Arguments + " 2>&1";
    ExampleRun R;
    FILE* PipeP = ::popen(Command.c_str(), "r");
    if (!PipeP) return R;
    char Buf[256];
    while (size_t N = std::fread(Buf, 1, sizeof Buf, PipeP))
        R.Output.append(Buf, N);
    const int Status = ::pclose(PipeP);
    R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return R;
}

TEST_F(MsgIFacade, TheSendExampleSendsAMessageAndWaitsForItsDeliveryReport)
{
    Answer(AnswerMsgKey({42, 17}));
    std::future<ExampleRun> Example = std::async(std::launch::async, [this] {
        return RunExample("-m Core -w 20 " + m_Address + " ops 42 'hello there'");
    });
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(Requests()[0].Fields, "40 p2A 0/0/3/0/1/0 oda[11]");
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(DeliveredPdu(0, {42, 17}))), 0u);
    const ExampleRun R = Example.get();
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_EQ(R.Output, "sent 42.17\ndelivered\n");
}

TEST_F(MsgIFacade, TheSendExamplePrintsItsClientsStatisticsWhenAsked)
{
    Answer(AnswerMsgKey({42, 18}));
    std::future<ExampleRun> Example = std::async(std::launch::async, [this] {
        return RunExample("-s -w 20 " + m_Address + " ops 42 'hello'");
    });
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(DeliveredPdu(0, {42, 18}))), 0u);
    const ExampleRun R = Example.get();
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_NE(R.Output.find("statistics {\"State\":\"connected\",\"Connects\":1,"),
              std::string::npos)
        << R.Output;
    EXPECT_NE(R.Output.find("\"RequestsSent\":1,\"Answered\":1,"), std::string::npos) << R.Output;
}

} // namespace

#endif
