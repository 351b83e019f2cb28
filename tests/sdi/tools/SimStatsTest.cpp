// The simulator's statistics: the control socket's command sim stats answers one JSON line with
// the process snapshot and what each interface served (connections, sessions, requests, faults,
// bytes), which follow a scripted sequence of logins, messages, a fault and a logout; the status
// display's process page shows the same figures live.
#include "SdiSimFixture.h"

#include "Interface/CmiPdu.h"
#include "Interface/CmiResultCodes.h"
#include "qmsim/CSimControl.h"
#include "qmsim/CSimulator.h"
#include "qmsim/services/sdi/CSimSdiFigures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace SdiSim;

namespace {

const std::string Head = "file control; version 1; license 0; dataversion 0; minreadgroup 0; "
                         "minwritegroup 0;\n{\n";

class SimStats : public SdiSimTest
{
protected:
    // The next message submitted is refused by a fault.
    void RefuseNextMessage()
    {
        KitFault Refuse;
        Refuse.Interface = "cmi";
        Refuse.PduID = CCmiPdu_ReqPMsg::ID;
        Refuse.Code = CmiRc::DeviceQueueFull;
        Refuse.Count = 1;
        m_HostP->Simulator().Faults().Add(Refuse);
    }
};

// The answer to one command of the host's node.
std::string Ask(const std::string& Path, const std::string& Command)
{
    return CSimControl::Send(Path, Head + "node sim[1] { " + Command + " }\n}\n");
}

nlohmann::json Stats(const std::string& Path)
{
    const std::string Answer = Ask(Path, "string command=\"stats\";");
    EXPECT_EQ(Answer.rfind("ok {", 0), 0u) << Answer;
    EXPECT_EQ(Answer.find('\n'), Answer.size() - 1) << "one line";
    return nlohmann::json::parse(Answer.substr(3), nullptr, false);
}

TEST_F(SimStats, FollowTheSessionsOfEachInterface)
{
    const std::string Path = m_HostP->ControlPath();
    auto SdiP = Connect();
    ASSERT_TRUE(SdiP);
    nlohmann::json Doc = Stats(Path);
    ASSERT_TRUE(Doc.is_object());
    for (const char* MemberP : {"Task", "Pools", "Descriptors", "RssBytes", "Interfaces"})
        EXPECT_TRUE(Doc.contains(MemberP)) << MemberP;
    EXPECT_EQ(Doc["Task"]["Running"], true);
    EXPECT_GT(Doc["Task"]["Servers"], 0);
    EXPECT_TRUE(Doc["Pools"].is_array());
    EXPECT_TRUE(Doc["Pools"][0].contains("Mallocs"));
    EXPECT_EQ(Doc["Interfaces"]["sdi"]["Connections"], 1);
    EXPECT_EQ(Doc["Interfaces"]["cmi"]["Sessions"], 0);

    RefuseNextMessage();
    {
        auto MessengerP = Messenger();
        ASSERT_TRUE(MessengerP->Connected());
        EXPECT_EQ(MessengerP->Send(1001, "refused"), 0u);
        EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
        EXPECT_NE(MessengerP->Send(1002, "again"), 0u);
        Doc = Stats(Path);
        const nlohmann::json& Cmi = Doc["Interfaces"]["cmi"];
        EXPECT_EQ(Cmi["Connections"], 1);
        EXPECT_EQ(Cmi["Sessions"], 1);
        EXPECT_EQ(Cmi["Requests"], 3);
        EXPECT_EQ(Cmi["Faults"], 1);
        EXPECT_EQ(Cmi["TxQueueFull"], 0);
        EXPECT_GT(Cmi["BytesIn"], 0);
        EXPECT_GT(Cmi["BytesOut"], 0);
    }
    // The session ended: it is no longer open, and its bytes stay counted.
    const nlohmann::json Before = Doc["Interfaces"]["cmi"];
    ASSERT_TRUE(WaitFor([&] {
        Doc = Stats(Path);
        return Doc["Interfaces"]["cmi"]["Connections"] == 0;
    }));
    const nlohmann::json& Cmi = Doc["Interfaces"]["cmi"];
    EXPECT_EQ(Cmi["Sessions"], 1);
    EXPECT_GE(Cmi["BytesIn"], Before["BytesIn"]);
    EXPECT_GE(Cmi["BytesOut"], Before["BytesOut"]);
    EXPECT_EQ(Doc["Interfaces"]["sdi"]["Connections"], 1);
}

// The process page's field of that name, numbered from 1.
uint32_t ProcessField(const char* NameP)
{
#define SIM_STATS_FIELD_NAME(Name) #Name,
    const std::vector<std::string> Names = {SIM_SDI_PROCESS_FIELDS(SIM_STATS_FIELD_NAME)};
#undef SIM_STATS_FIELD_NAME
    return uint32_t(std::find(Names.begin(), Names.end(), NameP) - Names.begin() + 1);
}

TEST_F(SimStats, TheProcessPageShowsThemLive)
{
    auto SdiP = Connect();
    ASSERT_TRUE(SdiP);
    uint32_t Page = 0;
    ASSERT_EQ(SdiP->PageSubscribe("process", &Page), 0u);
    EXPECT_EQ(Page, 5u);
    EXPECT_TRUE(SdiP->WaitField(Page, ProcessField("Connections"), "1"));
    const nlohmann::json Task = Stats(m_HostP->ControlPath())["Task"];
    EXPECT_EQ(SdiP->Field(Page, ProcessField("Servers")), std::to_string(int(Task["Servers"])));
    EXPECT_NE(SdiP->Field(Page, ProcessField("Descriptors")), "0");

    RefuseNextMessage();
    auto MessengerP = Messenger();
    ASSERT_TRUE(MessengerP->Connected());
    EXPECT_EQ(MessengerP->Send(1001, "refused"), 0u);
    EXPECT_TRUE(SdiP->WaitField(Page, ProcessField("Connections"), "2"));
    EXPECT_TRUE(SdiP->WaitField(Page, ProcessField("Faults"), "1"));
    MessengerP.reset();
    EXPECT_TRUE(SdiP->WaitField(Page, ProcessField("Connections"), "1"));
}

TEST_F(SimStats, RefuseWhatTheHostDoesNotKnow)
{
    const std::string Path = m_HostP->ControlPath();
    EXPECT_EQ(Ask(Path, "string command=\"reboot\";"),
              "error line 3: the commands of sim are: stats\n");
    EXPECT_EQ(Ask(Path, "string command=\"stats\"; u32 extra=1;").rfind("error line 3: ", 0), 0u);
}

} // namespace
