// qmcli sqi run as a user would against the simulator: the statistics of messages sent, listed,
// ranged, shown hour by hour and summed, as JSON and as a table, and the refusals of its
// arguments and of the server.
#include "SqiSimFixture.h"

#include "Interface/SqiHourKey.h"
#include "support/tools/SimMessenger.h"
#include "support/tools/SimQmcli.h"

#include <gtest/gtest.h>

namespace {

using namespace SqiSim;

class QmcliSqi : public SqiSimTest
{
protected:
    QmcliResult Sqi(std::vector<std::string> Args) const
    {
        return SimQmcli{m_HostP->Address(), "ops", OpsPw, m_Dir.Path(), "sqi"}(std::move(Args));
    }
    // Three messages to device 1001 (subzone 1) and their delivery reports: their hour key.
    uint32_t SendTraffic()
    {
        QmTest::CSimMessenger Messenger(m_HostP->Address(), LoginPort, "ops", OpsPw);
        const uint32_t Key = KeyNow();
        for (const char* TextP : {"one", "two", "three"})
            EXPECT_NE(Messenger.Send(1001, TextP), 0u);
        EXPECT_TRUE(WaitFor([&] { return Sum(Key, 1).MsgTally[SqiKind_RcAck].MsgCnt == 3; }));
        return Key;
    }
};

TEST_F(QmcliSqi, ShowsTheStatisticsOfMessagesSent)
{
    const uint32_t Key = SendTraffic();
    const std::string Week = std::to_string(SqiKeyWeek(Key));
    const std::string Hour = std::to_string(SqiKeyHour(Key));
    char File[16];
    std::snprintf(File, sizeof File, "week%08u", SqiKeyWeek(Key));

    QmcliResult R = Sqi({"--json", "files"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Json(), (nlohmann::json{{"files", {File}}}));
    R = Sqi({"--json", "range", "--file", File});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const nlohmann::json KeyJson = {
        {"key", Key}, {"week", SqiKeyWeek(Key)}, {"hourOfWeek", SqiKeyHour(Key)}};
    EXPECT_EQ(R.Json(), (nlohmann::json{{"firstHour", KeyJson}, {"lastHour", KeyJson}}));

    R = Sqi({"--json", "hours", Week + ":" + Hour, "1"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const nlohmann::json Doc = R.Json();
    ASSERT_EQ(Doc["pages"].size(), 2u) << Doc;
    EXPECT_EQ(Doc["pages"][1]["hour"], KeyJson);
    EXPECT_EQ(Doc["pages"][1]["subzone"], 1);
    const nlohmann::json& Alpha = Doc["pages"][1]["page"]["messages"]["FcMsgAlpha"];
    EXPECT_EQ(Alpha["msgCnt"], 3);
    EXPECT_EQ(Alpha["fcPayloadBitCnt"], (3 + 3 + 5) * 8);
    EXPECT_EQ(Doc["pages"][1]["page"]["queueTime"]["msgCnt"], 3);
    // Subzone 0 saw nothing: its page holds no member.
    EXPECT_EQ(Doc["pages"][0]["page"], nlohmann::json::object());

    // The table of a sum over the hour and the next.
    R = Sqi({"sum", Week + ":" + Hour, "2"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_NE(R.Out.find("-           1       FcMsgAlpha                3        88         "),
              std::string::npos)
        << R.Out;
    EXPECT_NE(R.Out.find("-           1       queueTime: "), std::string::npos) << R.Out;
}

TEST_F(QmcliSqi, RefusesWrongHoursAndUnknownFiles)
{
    struct Case
    {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Err;
    };
    for (const Case& C : std::vector<Case>{
             {{"hours", "10:168", "1"}, 2, "FROM: an hour key or WEEK:HOUR, not '10:168'"},
             {{"hours", "10", "0"}, 2, "COUNT"},
             {{"hours", "10", "169"}, 2, "COUNT"},
             {{"range"}, 1, "FileNotFound"},
             {{"open", "week"}, 1, "FileNotFound"},
         }) {
        const QmcliResult R = Sqi(C.Args);
        EXPECT_EQ(R.ExitCode, C.ExitCode) << C.Args[0];
        EXPECT_NE(R.Err.find(C.Err), std::string::npos) << R.Err;
    }
}

} // namespace
