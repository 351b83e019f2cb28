// The simulator's queue statistics, driven by the native client: the statistics of the
// messages sent (tallies by kind and channel, hold times of their reports), the hours and files
// listed, the limits of lists and sums, the files kept, owner-only, across a restart, and files
// that do not read left out.
#include "SqiSimFixture.h"

#include "Interface/SqiHourKey.h"
#include "Interface/SqiResultCodes.h"
#include "Qmf/CQmfStringList.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsim/SimFiles.h"
#include "support/WaitFor.h"
#include "support/tools/SimMessenger.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace SqiSim;

class SqiService : public SqiSimTest
{
protected:
    // Sends two messages with text to device 1001 (subzone 1, channel 4), one without to 1002
    // (subzone 0, channel 5) and one refused; the hour key they count in.
    uint32_t SendTraffic()
    {
        QmTest::CSimMessenger Messenger(m_HostP->Address(), LoginPort, "ops", OpsPw);
        EXPECT_TRUE(Messenger.Connected());
        const uint32_t Key = KeyNow();
        EXPECT_NE(Messenger.Send(1001, "hello"), 0u);
        EXPECT_NE(Messenger.Send(1001, "hello world"), 0u);
        EXPECT_NE(Messenger.Send(1002, ""), 0u);
        EXPECT_EQ(Messenger.Send(9999, "nobody"), 0u);
        // Both delivery reports and answers come on the simulator's schedule.
        EXPECT_TRUE(WaitFor([&] {
            return Sum(Key, 1).MsgTally[SqiKind_RcAck].MsgCnt == 2 &&
                   Sum(Key, 0).MsgTally[SqiKind_RcAck].MsgCnt == 1;
        }));
        return Key;
    }
};

TEST_F(SqiService, StatisticsOfTheMessagesSent)
{
    const uint32_t Key = SendTraffic();
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    uint32_t Week = 0;
    uint32_t Hour = 0;
    ASSERT_EQ(ClientP->GetFirstHour(&Week, &Hour), 0u);
    EXPECT_EQ(SqiHourKey(Week, Hour), Key);
    ASSERT_EQ(ClientP->GetLastHour(&Week, &Hour), 0u);
    EXPECT_EQ(SqiHourKey(Week, Hour), Key);

    TQmfRef<CSqiPageSet> SetP;
    ASSERT_EQ(ClientP->GetPageList(Week, Hour, 2, &SetP), 0u);
    ASSERT_EQ(SetP->PageCount(), 4u);
    EXPECT_EQ(SetP->SetP()->Head1, Key);
    EXPECT_EQ(SetP->SetP()->Head2, 2u);
    const QmfStatData_Subzone Zone0 = SetP->PageRecord(0);
    const QmfStatData_Subzone Zone1 = SetP->PageRecord(1);
    EXPECT_EQ(Zone1.MsgTally[SqiKind_FcMsgAlpha].MsgCnt, 2u);
    EXPECT_EQ(Zone1.MsgTally[SqiKind_FcMsgAlpha].FcPayloadBitCnt, (5u + 11u) * 8);
    // 40 bits take 2 codewords, 88 bits 5, and each message one address codeword.
    EXPECT_EQ(Zone1.MsgTally[SqiKind_FcMsgAlpha].FcGrossCwCnt, 3u + 6u);
    EXPECT_EQ(Zone1.FchTally[4].Address, 2u);
    EXPECT_EQ(Zone1.RchTally[4].AckRsp, 2u);
    EXPECT_EQ(Zone1.RchTally[4].Scheduled.Good, 2u);
    EXPECT_EQ(Zone1.QueueTime.MsgCnt, 2u);
    EXPECT_GT(Zone1.QueueTime.Time, 0u);
    EXPECT_EQ(Zone0.MsgTally[SqiKind_FcMsgTone].MsgCnt, 1u);
    EXPECT_EQ(Zone0.FchTally[5].Address, 1u);
    EXPECT_EQ(Zone0.MsgTally[SqiKind_FcMsgAlpha].MsgCnt, 0u);
    // The next hour holds nothing yet.
    EXPECT_EQ(SetP->PageRecord(2).MsgTally[SqiKind_FcMsgTone].MsgCnt, 0u);
    EXPECT_EQ(SetP->PageRecord(3).MsgTally[SqiKind_FcMsgAlpha].MsgCnt, 0u);
}

TEST_F(SqiService, FilesAndTheLimitsOfTheirRequests)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    uint32_t Week = 0;
    uint32_t Hour = 0;
    TQmfRef<CSqiPageSet> SetP;
    EXPECT_EQ(ClientP->GetFirstHour(&Week, &Hour), QmfRc::FileNotFound);
    EXPECT_EQ(ClientP->GetPageList(0, 0, 1, &SetP), QmfRc::FileNotFound);

    const uint32_t Key = SendTraffic();
    TQmfRef<CQmfStringList> DirP;
    ASSERT_EQ(ClientP->GetDir(&DirP), 0u);
    ASSERT_EQ(DirP->Count(), 1u);
    char Name[16];
    std::snprintf(Name, sizeof Name, "week%08u", SqiKeyWeek(Key));
    EXPECT_STREQ(DirP->NextP(), Name);
    EXPECT_EQ(ClientP->FileOpen(Name), 0u);
    EXPECT_EQ(ClientP->FileOpen("../accounts"), QmfRc::FileNotFound);

    struct Case
    {
        uint32_t Count;
        uint32_t Result;
    };
    for (const Case& C :
         {Case{12, 0}, Case{13, SqiRc::UnsupportedRequest}, Case{0, SqiRc::UnsupportedRequest}})
        EXPECT_EQ(ClientP->GetPageList(SqiKeyWeek(Key), SqiKeyHour(Key), C.Count, &SetP), C.Result)
            << C.Count;
    // A sum takes any range: a week before and after the hour holds the same.
    ASSERT_EQ(ClientP->GetPageSum(SqiKeyWeek(Key) - 1, SqiKeyHour(Key), 2 * 168, &SetP), 0u);
    ASSERT_EQ(SetP->PageCount(), 2u);
    EXPECT_EQ(SetP->PageRecord(1).MsgTally[SqiKind_FcMsgAlpha].MsgCnt, 2u);
    EXPECT_EQ(SetP->SetP()->Head5, 1u);
}

TEST_F(SqiService, StatisticsAreKeptOwnerOnlyAcrossARestart)
{
    const uint32_t Key = SendTraffic();
    Restart();
    const QmfStatData_Subzone Zone1 = Sum(Key, 1);
    EXPECT_EQ(Zone1.MsgTally[SqiKind_FcMsgAlpha].MsgCnt, 2u);
    EXPECT_EQ(Zone1.MsgTally[SqiKind_RcAck].MsgCnt, 2u);

    char Name[32];
    std::snprintf(Name, sizeof Name, "/sqistats/week%08u.stat", SqiKeyWeek(Key));
    struct stat St = {};
    ASSERT_EQ(::stat((DataDir() + Name).c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0077, 0u);
    ASSERT_EQ(::stat((DataDir() + "/sqistats").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0077, 0u);
}

TEST_F(SqiService, StatisticsFilesThatDoNotReadAreLeftOut)
{
    const uint32_t Magic = 0x51535131;
    struct Case
    {
        const char* NameP;
        std::string Bytes;
    };
    const uint32_t Head[2] = {Magic, 1};
    const std::string Header(reinterpret_cast<const char*>(Head), sizeof Head);
    const uint32_t TooMany[2] = {Magic, 169};
    for (const Case& C : std::vector<Case>{
             {"week00000001", "not statistics"},
             // One hour announced, none there.
             {"week00000002", Header},
             {"week00000003", std::string(reinterpret_cast<const char*>(TooMany), 8)},
             // An hour of another week.
             {"week00000004", Header + std::string(4, '\0') + std::string(2 * 2624, '\0')},
             {"notaweek0001", Header},
         }) {
        const std::string Bytes = C.Bytes;
        ASSERT_TRUE(
            SimWriteFile(DataDir() + "/sqistats/" + C.NameP + ".stat", Bytes.data(), Bytes.size()));
    }
    Restart();
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    TQmfRef<CQmfStringList> DirP;
    ASSERT_EQ(ClientP->GetDir(&DirP), 0u);
    EXPECT_EQ(DirP->Count(), 0u);
    size_t Warned = 0;
    for (const std::string& Line : Lines())
        Warned += Line.find("does not read, left out") != std::string::npos;
    EXPECT_EQ(Warned, 5u);
}

} // namespace
