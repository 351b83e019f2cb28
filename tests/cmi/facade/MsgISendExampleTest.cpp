// The example program msgi-send against the server kit: the kit answers its message with a key
// and then reports the message delivered; the program answers the report, says so and exits 0.
#ifdef MSGI_SEND_PATH

#include "MsgIFacadeFixture.h"
#include "support/ExampleRun.h"

#include <gtest/gtest.h>

#include <future>

using namespace MsgIFacadeTest;

namespace {

TEST_F(MsgIFacade, TheSendExampleSendsAMessageAndWaitsForItsDeliveryReport)
{
    Answer(AnswerMsgKey({42, 17}));
    std::future<QmTest::ExampleRun> Example = std::async(std::launch::async, [this] {
        return QmTest::RunExample(MSGI_SEND_PATH,
                                  "-m Core -w 20 " + m_Address + " ops 42 'hello there'");
    });
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(Requests()[0].Fields, "40 p2A 0/0/3/0/1/0 oda[11]");
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(DeliveredPdu(0, {42, 17}))), 0u);
    const QmTest::ExampleRun R = Example.get();
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_EQ(R.Output, "sent 42.17\ndelivered\n");
}

TEST_F(MsgIFacade, TheSendExamplePrintsItsClientsStatisticsWhenAsked)
{
    Answer(AnswerMsgKey({42, 18}));
    std::future<QmTest::ExampleRun> Example = std::async(std::launch::async, [this] {
        return QmTest::RunExample(MSGI_SEND_PATH, "-s -w 20 " + m_Address + " ops 42 'hello'");
    });
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(DeliveredPdu(0, {42, 18}))), 0u);
    const QmTest::ExampleRun R = Example.get();
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_NE(R.Output.find("statistics {\"State\":\"connected\",\"Connects\":1,"),
              std::string::npos)
        << R.Output;
    EXPECT_NE(R.Output.find("\"RequestsSent\":1,\"Answered\":1,"), std::string::npos) << R.Output;
}

} // namespace

#endif
