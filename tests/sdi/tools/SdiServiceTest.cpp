// The simulator's status display, driven by the native client: its pages and files listed and
// subscribed, page fields that follow the simulator's sessions, requests and messages, its own
// lines in a watched log file, and no updates of a page once it is unsubscribed.
#include "SdiSimFixture.h"

#include "Qmf/CQmfStringList.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SdiSim;

namespace {

constexpr uint32_t SessionsPage = 1;
constexpr uint32_t RequestsPage = 2;
constexpr uint32_t MessagesPage = 3;
constexpr uint32_t SummaryFile = 1;
constexpr uint32_t TransportFile = 2;

// The field of the sessions and requests pages that counts the interface Name.
uint32_t FieldOf(const char* NameP)
{
    const std::vector<const CSimService*>& Services = SimServices();
    const auto It = std::find(Services.begin(), Services.end(), SimServiceNamed(NameP));
    return uint32_t(It - Services.begin() + 1);
}

std::vector<std::string> Names(const TQmfRef<CQmfStringList>& ListP)
{
    std::vector<std::string> Out;
    ListP->Rewind();
    while (const char* NameP = ListP->NextP())
        Out.push_back(NameP);
    return Out;
}

using SdiService = SdiSimTest;

TEST_F(SdiService, ListsPagesAndFilesAndNumbersThemOnSubscription)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    TQmfRef<CQmfStringList> DirP;
    ASSERT_EQ(ClientP->PageDir(&DirP), 0u);
    EXPECT_EQ(Names(DirP),
              (std::vector<std::string>{"sessions", "requests", "messages", "pool", "process"}));
    ASSERT_EQ(ClientP->FileDir(&DirP), 0u);
    EXPECT_EQ(Names(DirP), (std::vector<std::string>{"qmsim", "transport"}));

    uint32_t Num = 0;
    // A file watched first: the pages have not been sampled yet.
    EXPECT_EQ(ClientP->FileSubscribe("transport", &Num), 0u);
    EXPECT_EQ(Num, TransportFile);
    EXPECT_EQ(ClientP->PageSubscribe("messages", &Num), 0u);
    EXPECT_EQ(Num, MessagesPage);
    EXPECT_EQ(ClientP->PageSubscribe("messages", &Num), 0u);
    EXPECT_EQ(Num, MessagesPage);
    EXPECT_EQ(ClientP->PageSubscribe("Messages", &Num), TriRc::ObjectNotFound);
    EXPECT_EQ(ClientP->FileSubscribe("nothing", &Num), TriRc::ObjectNotFound);
    EXPECT_EQ(ClientP->PageUnsubscribe(9), TriRc::ObjectNotFound);
    EXPECT_EQ(ClientP->FileUnsubscribe(0), TriRc::ObjectNotFound);
    // The subscription brought every field of the page: nothing accepted yet.
    EXPECT_TRUE(ClientP->WaitField(MessagesPage, 7, "0"));
    EXPECT_EQ(ClientP->Field(MessagesPage, 1), "0");
}

TEST_F(SdiService, PageFieldsFollowSessionsRequestsAndMessages)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    uint32_t Num = 0;
    for (const char* PageP : {"sessions", "requests", "messages"})
        ASSERT_EQ(ClientP->PageSubscribe(PageP, &Num), 0u);
    EXPECT_TRUE(ClientP->WaitField(SessionsPage, FieldOf("sdi"), "1"));
    EXPECT_TRUE(ClientP->WaitField(SessionsPage, FieldOf("cmi"), "0"));

    auto MessengerP = Messenger();
    ASSERT_TRUE(MessengerP->Connected());
    EXPECT_TRUE(ClientP->WaitField(SessionsPage, FieldOf("cmi"), "1"));
    EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
    EXPECT_NE(MessengerP->Send(1002, "again"), 0u);
    EXPECT_EQ(MessengerP->Send(9999, "nobody"), 0u);
    EXPECT_TRUE(ClientP->WaitField(MessagesPage, 1, "2"));
    EXPECT_TRUE(ClientP->WaitField(MessagesPage, 2, "1"));
    // Both messages are delivered on the simulator's schedule.
    EXPECT_TRUE(ClientP->WaitField(MessagesPage, 3, "2"));
    const uint32_t Services = uint32_t(SimServices().size());
    EXPECT_TRUE(ClientP->WaitField(RequestsPage, Services + FieldOf("cmi"), "3"));
}

TEST_F(SdiService, SimulatorLinesAppearInWatchedFiles)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    uint32_t Num = 0;
    ASSERT_EQ(ClientP->FileSubscribe("qmsim", &Num), 0u);
    // A connection that goes has its summary line printed, and the transport logs its session.
    Messenger().reset();
    auto Has = [&](uint32_t FileNum, const std::string& Part) {
        return WaitFor([&] {
            for (const std::string& Text : ClientP->Messages(FileNum))
                if (Text.find(Part) != std::string::npos) return true;
            return false;
        });
    };
    EXPECT_TRUE(Has(SummaryFile, "'ops' cmi TCP 50204 session"));
    EXPECT_TRUE(ClientP->Messages(TransportFile).empty());

    ASSERT_EQ(ClientP->FileSubscribe("transport", &Num), 0u);
    ASSERT_EQ(ClientP->FileUnsubscribe(SummaryFile), 0u);
    const size_t Summaries = ClientP->Messages(SummaryFile).size();
    Messenger().reset();
    EXPECT_TRUE(Has(TransportFile, "(cmi "));
    EXPECT_EQ(ClientP->Messages(SummaryFile).size(), Summaries);
}

TEST_F(SdiService, UnsubscribedPageGetsNoMoreUpdates)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    uint32_t Num = 0;
    ASSERT_EQ(ClientP->PageSubscribe("messages", &Num), 0u);
    ASSERT_EQ(ClientP->PageSubscribe("requests", &Num), 0u);
    ASSERT_TRUE(ClientP->WaitField(MessagesPage, 7, "0"));
    ASSERT_EQ(ClientP->PageUnsubscribe(MessagesPage), 0u);
    ASSERT_EQ(ClientP->PageUnsubscribe(MessagesPage), 0u);
    const size_t Before = ClientP->UpdatesOf(MessagesPage);

    auto MessengerP = Messenger();
    EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
    // The update that shows the message's request would have carried the page's change too.
    const uint32_t Services = uint32_t(SimServices().size());
    EXPECT_TRUE(ClientP->WaitField(RequestsPage, Services + FieldOf("cmi"), "1"));
    EXPECT_EQ(ClientP->UpdatesOf(MessagesPage), Before);
    EXPECT_EQ(ClientP->Field(MessagesPage, 1), "0");
}

} // namespace
