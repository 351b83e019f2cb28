// The simulator's messaging service, driven by the native client: messages and their keys, the
// reports and answers of the schedule, its shares, the queue and cookies kept across a restart,
// and faults that refuse a message or break the session around a report.
#include "CmiSimFixture.h"
#include "Interface/CmiResultCodes.h"
#include "ZerER/TriStart.h"
#include "cmi/interface/CmiTestData.h"
#include "qmsim/CSimTraffic.h"
#include "qmsim/CSimulator.h"
#include "support/FileText.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>

using namespace CmiSim;
using CmiTest::Hex;

namespace {

// Two flag bits, 10 in all, passed to Submit as Flags. With both set, device 1001 is expected to
// report status 0 and an mcr line as well; with flags 0 those two lines are left out.
constexpr uint16_t ReadAndChoose = 0x2 | 0x8;

// The lines about one message.
std::vector<std::string> About(const CRecordingClient& Client, const std::string& Key)
{
    std::vector<std::string> Out;
    // The space before the key keeps 1001.1 from being found inside a longer address such as
    // 11001.1. The end of the key is not marked, so it would also match 1001.10; the tests here
    // stay below ten messages per address.
    for (const std::string& Line : Client.Lines())
        if (Line.find(" " + Key) != std::string::npos) Out.push_back(Line);
    return Out;
}

// Takes the two numbers that KeyText prints around the dot: Key(1001, 2) is the message the
// expected lines call 1001.2.
CmiMessageKey Key(uint32_t DeviceId, uint32_t Msn)
{
    return CmiMessageKey{DeviceId, Msn};
}

// A fault of the messaging interface on the next PDU of PduID.
KitFault Once(uint32_t PduID, KitFaultAction Action, uint32_t Code = 0)
{
    KitFault Fault;
    Fault.Interface = "cmi";
    Fault.PduID = PduID;
    Fault.Action = Action;
    Fault.Code = Code;
    // One use, so the same request or report goes through the next time. The refusal test relies
    // on this when it submits its message again.
    Fault.Count = 1;
    return Fault;
}

using CmiServiceMessages = CmiSimTest;

// The rows run in order over one connection, because the keys depend on what was sent before.
// 1001.3 comes after messages to 1002, 5001 and 2001, which shows a counter for each address, and
// 1003.1 comes after a refusal, which shows that a refused message uses up no number.
TEST_F(CmiServiceMessages, MessagesTakeKeysNumberedPerAddressOrAreRefused)
{
    struct Case
    {
        // Selects the call in Submit: 'g' is QGMsg, 'i' is QIMsg, and anything else is QPMsg.
        char Kind;
        uint32_t PAddr;
        std::string Payload;
        // Holds what Submit returns: the key as text if the message was taken, otherwise the
        // result code in hex. One comparison therefore covers both outcomes.
        std::string Expected;
    };
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    // The same address may pass or fail depending on the kind: 2001 is taken with 'i' but unknown
    // with 'p', and 1001 the other way round. The two long payloads mark the limit, as 32768 bytes
    // are taken and 32769 refused.
    for (const Case& C : std::vector<Case>{
             {'p', 1001, "hello", "1001.1"},
             {'p', 1001, "again", "1001.2"},
             {'p', 1002, "", "1002.1"},
             {'g', 5001, "all", "5001.1"},
             {'i', 2001, "mail", "2001.1"},
             {'p', 2001, "a service", Hex(CmiRc::NoSuchDevice)},
             {'p', 9999, "nobody", Hex(CmiRc::NoSuchDevice)},
             {'i', 1001, "a device", Hex(CmiRc::NoSuchDevice)},
             {'g', 1002, "a device", Hex(CmiRc::NoSuchDevice)},
             {'p', 1004, "disabled", Hex(CmiRc::DeviceNotEnabled)},
             {'p', 1003, std::string(32769, 'x'), Hex(CmiRc::DecodeError)},
             {'p', 1003, std::string(32768, 'x'), "1003.1"},
             {'p', 1001, "third", "1001.3"},
         })
        EXPECT_EQ(Submit(*ClientP, C.Kind, C.PAddr, 0, C.Payload), C.Expected)
            << C.Kind << " " << C.PAddr;
}

// Each message is finished before the next is submitted, so the device's answers advance in a
// known order: 1001 chooses Accept for its first message and Decline for its second. Moving a row
// changes the keys and may change the answers expected of later rows.
TEST_F(CmiServiceMessages, AMessageGetsItsReportAndItsDevicesAnswersInTheirOrder)
{
    struct Case
    {
        char Kind;
        uint32_t PAddr;
        uint16_t Flags;
        std::string Key;
        // The complete list in order of arrival. The vectors are compared as a whole, so a line
        // that is missing, extra or out of place fails the row.
        std::vector<std::string> Lines;
    };
    const std::vector<Case> Cases = {
        {'p',
         1001,
         ReadAndChoose,
         "1001.1",
         {"delivered 1001.1 00000000", "status 1001.1 0", "status 1001.1 2", "mcr 1001.1 1 Accept",
          "long rsp 1001.1 Received, on my way", "can rsp 1001.1 1:1 Dispatch|On my way"}},
        // The device's choices and canned messages in turn.
        {'p',
         1001,
         ReadAndChoose,
         "1001.2",
         {"delivered 1001.2 00000000", "status 1001.2 0", "status 1001.2 2", "mcr 1001.2 2 Decline",
          "long rsp 1001.2 Received, on my way", "can rsp 1001.2 1:2 Dispatch|Call me back"}},
        // Neither a read receipt nor a choice asked for.
        {'p',
         1002,
         0,
         "1002.1",
         {"delivered 1002.1 00000000", "status 1002.1 2", "long rsp 1002.1 Will do",
          "can rsp 1002.1 0:1 |Busy"}},
        // A pager only receives.
        {'p', 1003, ReadAndChoose, "1003.1", {"delivered 1003.1 00000000"}},
        {'i', 2001, ReadAndChoose, "2001.1", {"delivered 2001.1 00000000"}},
        {'g',
         5001,
         ReadAndChoose,
         "5001.1",
         {"delivered 5001.1 00000000", "group rsp 5001.1 1001 mcr 1 read 1 delivered 1 Accept",
          "group rsp 5001.1 1002 mcr 1 read 1 delivered 1 Yes",
          "group rsp 5001.1 1003 mcr 0 read 0 delivered 1 "}},
        {'g',
         5001,
         0,
         "5001.2",
         {"delivered 5001.2 00000000",
          // The response's text field holds 16 bytes.
          "group rsp 5001.2 1001 mcr 0 read 0 delivered 1 Received, on my ",
          "group rsp 5001.2 1002 mcr 0 read 0 delivered 1 Will do",
          "group rsp 5001.2 1003 mcr 0 read 0 delivered 1 "}},
    };
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    for (const Case& C : Cases) {
        // Fatal on a mismatch, since the wait and the lookup below both use the key from the
        // table.
        ASSERT_EQ(Submit(*ClientP, C.Kind, C.PAddr, C.Flags), C.Key);
        // Splits the text at the dot, so "1001.2" becomes device 1001 and number 2 for Finished.
        const size_t Dot = C.Key.find('.');
        ASSERT_TRUE(
            Finished(Key(std::stoul(C.Key.substr(0, Dot)), std::stoul(C.Key.substr(Dot + 1)))))
            << C.Key;
        // Read after Finished has seen the message leave the queue; earlier, later answers could
        // still be outstanding.
        EXPECT_EQ(About(*ClientP, C.Key), C.Lines) << C.Key;
    }
}

// With half of the messages failing, the failures are expected to alternate: 1 and 3 fail with
// 41700005, 2 and 4 arrive. The fifth carries a deadline already past and reports 4170000E
// instead.
TEST_F(CmiServiceMessages, SharesAreSpreadEvenlyAndAMessageDeliveredTooLateOrFailedGetsNoAnswers)
{
    WriteSchedule(ShortSchedule("    node failed { u32 percent=50; u32 ms=10; }\n"));
    Restart();
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    // A minute before now, in seconds since the epoch. The other four messages pass 0, and the
    // second and fourth of them are delivered, so 0 sets no deadline.
    const uint32_t Past = uint32_t(std::time(nullptr)) - 60;
    const std::vector<std::string> Expected = {
        "delivered 1002.1 41700005", "delivered 1002.2 00000000", "delivered 1002.3 41700005",
        "delivered 1002.4 00000000", "delivered 1002.5 4170000E"};
    for (uint32_t Msn = 1; Msn <= Expected.size(); ++Msn) {
        ASSERT_EQ(Submit(*ClientP, 'p', 1002, 0, "x", Msn == 5 ? Past : 0),
                  "1002." + std::to_string(Msn));
        // Finishing each message first keeps the delivery lines in the order of the numbers, as
        // Expected lists them.
        ASSERT_TRUE(Finished(Key(1002, Msn)));
    }
    EXPECT_EQ(ClientP->LinesOf("delivered"), Expected);
    // The single line is the delivery report with its error code; no status and no response may
    // follow it.
    for (const char* MsnP : {"1002.1", "1002.3", "1002.5"})
        EXPECT_EQ(About(*ClientP, MsnP).size(), 1u) << MsnP;
    // The message that did arrive has its delivery, one status, a long response and a canned
    // response, as 1002 gives when flags are 0.
    EXPECT_EQ(About(*ClientP, "1002.2").size(), 4u);
}

TEST_F(CmiServiceMessages, ChangesAboutTheDeviceGoToTheSessionsThatAskedForThem)
{
    // This row comes after the datachanged row that ShortSchedule writes itself. A single line
    // with index 9 is expected below, so the later row counts in place of the earlier one.
    WriteSchedule(ShortSchedule("    node datachanged { u32 index=9; }\n"));
    Restart();
    auto AskingP = Connect();
    auto SilentP = Connect();
    ASSERT_TRUE(AskingP && SilentP);
    ASSERT_EQ(AskingP->EnableServiceLevel(true), 0u);
    // The mask has two bits set, and both the alias change and the data change are expected from
    // it.
    ASSERT_EQ(AskingP->SubscribeDevChanges(0x3), 0u);
    ASSERT_EQ(Submit(*AskingP, 'p', 1001), "1001.1");
    ASSERT_EQ(Submit(*SilentP, 'p', 1001), "1001.2");
    // Both messages must be finished before the lines are read, or the check that the silent
    // session got nothing could pass merely by being early.
    ASSERT_TRUE(Finished(Key(1001, 1)));
    ASSERT_TRUE(Finished(Key(1001, 2)));
    // One line, although two messages went to 1001: the message of the silent session brings the
    // asking one no notice.
    EXPECT_EQ(AskingP->LinesOf("service level"),
              std::vector<std::string>{"service level 1001 1 3 7 44 1"});
    EXPECT_EQ(AskingP->LinesOf("alias changed"), std::vector<std::string>{"alias changed 1001"});
    EXPECT_EQ(AskingP->LinesOf("data changed"), std::vector<std::string>{"data changed 1001 9"});
    for (const char* Prefix : {"service level", "alias changed", "data changed"})
        EXPECT_TRUE(SilentP->LinesOf(Prefix).empty()) << Prefix;
    // Its own delivery report did arrive, so the silent session was connected and the missing
    // notices mean something.
    EXPECT_EQ(SilentP->LinesOf("delivered"), std::vector<std::string>{"delivered 1001.2 00000000"});
}

TEST_F(CmiServiceMessages, ReportsWaitUnderTheirCookieAcrossARestartAndKeysCountOn)
{
    // Puts delivery off by an hour (3600000 ms), so both messages are still queued when the
    // simulator restarts.
    WriteSchedule(ShortSchedule("    node delivered { u32 ms=3600000; }\n"));
    Restart();
    auto FirstP = Connect();
    auto NoCookieP = Connect();
    ASSERT_TRUE(FirstP && NoCookieP);
    uint32_t Cookie = 0;
    // The cookie must be taken before the message is submitted, because it is what ties the
    // waiting reports to a later session. NoCookieP deliberately takes none.
    ASSERT_EQ(FirstP->GetNewCookie(&Cookie), 0u);
    ASSERT_NE(Cookie, 0u);
    ASSERT_EQ(Submit(*FirstP, 'p', 1001, ReadAndChoose), "1001.1");
    ASSERT_EQ(Submit(*NoCookieP, 'p', 1002), "1002.1");
    // The restart ends both sessions.
    WriteSchedule(ShortSchedule());
    // The short schedule is written before this restart, so the kept message is reported soon
    // after its cookie is back instead of waiting out the hour.
    Restart();
    for (const char* NameP : {"cmi/queues/1001.cfg", "cmi/cookies.cfg"}) {
        struct stat St;
        ASSERT_EQ(::stat((DataDir() + "/" + NameP).c_str(), &St), 0) << NameP;
        // Masks out the file type and compares the permission bits: read and write for the owner,
        // nothing for group or others.
        EXPECT_EQ(St.st_mode & 0777, 0600u) << NameP;
    }
    auto NextP = Connect();
    ASSERT_TRUE(NextP);
    // Picks a value that differs from the one cookie issued here: 2 if that was 1, otherwise 1.
    // The refusal does not stop the session from setting the right cookie next.
    EXPECT_EQ(NextP->SetCookie(Cookie == 1 ? 2 : 1), CmiRc::InvalidCookie);
    ASSERT_EQ(NextP->SetCookie(Cookie), 0u);
    ASSERT_TRUE(Finished(Key(1001, 1)));
    EXPECT_EQ(
        About(*NextP, "1001.1"),
        (std::vector<std::string>{"delivered 1001.1 00000000", "status 1001.1 0", "status 1001.1 2",
                                  "mcr 1001.1 1 Accept", "long rsp 1001.1 Received, on my way",
                                  "can rsp 1001.1 1:1 Dispatch|On my way"}));
    // A message of a session without cookie had nobody left to report to.
    EXPECT_TRUE(Finished(Key(1002, 1)));
    EXPECT_TRUE(About(*NextP, "1002.1").empty());
    // Both queues are empty by now, yet numbering goes on at 2, so the next number outlives the
    // messages as well as the restart.
    EXPECT_EQ(Submit(*NextP, 'p', 1001), "1001.2");
    EXPECT_EQ(Submit(*NextP, 'p', 1002), "1002.2");
}

TEST_F(CmiServiceMessages, AFaultRefusesAMessageWhichThenTakesNoKeyAndGetsNoReports)
{
    // Added before the client connects, so the first QPMsg request is the one that meets the
    // fault.
    m_HostP->Simulator().Faults().Add(
        Once(CCmiPdu_ReqPMsg::ID, KitFaultAction::Answer, CmiRc::DeviceQueueFull));
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(Submit(*ClientP, 'p', 1003), Hex(CmiRc::DeviceQueueFull));
    // The fault is used up, and the key is 1003.1: the refused attempt took no number.
    ASSERT_EQ(Submit(*ClientP, 'p', 1003), "1003.1");
    ASSERT_TRUE(Finished(Key(1003, 1)));
    // Compares everything the client recorded, not just the lines of one key, so a report for the
    // refused message would show up too.
    EXPECT_EQ(ClientP->Lines(), std::vector<std::string>{"delivered 1003.1 00000000"});
}

// The connection is cut as the delivery report first goes out: the transport sends it again
// when the session resumes, and the answers that come due meanwhile wait for the resumption.
TEST_F(CmiServiceMessages, ReportsAcrossABrokenConnectionAreSentOnceWhenTheSessionResumes)
{
    m_HostP->Simulator().Faults().Add(Once(CCmiPdu_MsgDelivered::ID, KitFaultAction::CutBefore));
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    ASSERT_EQ(Submit(*ClientP, 'p', 1001, ReadAndChoose), "1001.1");
    ASSERT_TRUE(Finished(Key(1001, 1)));
    // Uses all lines rather than a filtered list, so a delivery report that arrived twice would
    // fail here.
    EXPECT_EQ(
        ClientP->Lines(),
        (std::vector<std::string>{"delivered 1001.1 00000000", "status 1001.1 0", "status 1001.1 2",
                                  "mcr 1001.1 1 Accept", "long rsp 1001.1 Received, on my way",
                                  "can rsp 1001.1 1:1 Dispatch|On my way"}));
    // Called without a client, so these are the lines the simulator printed and not the
    // notifications.
    const std::vector<std::string> Printed = Lines();
    // Proves that the cut really took place. Without this, the test would also pass if the fault
    // had never struck.
    EXPECT_NE(std::find_if(Printed.begin(), Printed.end(),
                           [](const std::string& L) {
                               return L.find("'ops' cmi TCP 50204") != std::string::npos &&
                                      L.find("connection lost, session held") != std::string::npos;
                           }),
              Printed.end());
    // Whatever the server sent before this answer has arrived by now.
    CmiLocation Where{};
    // A round trip used as a barrier; the location itself is not looked at.
    ASSERT_EQ(ClientP->WRU(1001, &Where), 0u);
    EXPECT_EQ(ClientP->Lines().size(), 6u);
}

// The services that keep figures of the traffic hear of each message taken or refused and of
// each report made due, with the session that sent it.
TEST_F(CmiServiceMessages, TheTrafficOfMessagesIsToldToTheSimulatorsListeners)
{
    // The listener runs on the simulator's side while the test reads Heard, so both take this
    // lock.
    std::mutex Lock;
    std::vector<std::string> Heard;
    // Registered before the client connects, so that no event is missed. Steps is indexed by the
    // event's Step, so its names must stand in the order of those values.
    ASSERT_EQ(Tri_RunOnTask([&] {
                  m_HostP->Simulator().Traffic().Listen([&](const SimTrafficEvent& E) {
                      static const char* const Steps[] = {"accepted", "refused", "reported"};
                      std::lock_guard<std::mutex> Guard(Lock);
                      Heard.push_back(std::string(Steps[size_t(E.Step)]) + " " +
                                      std::to_string(E.Address) + "." + std::to_string(E.Msn) +
                                      " " + Hex(E.Code) + " " + E.Kind + " bytes " +
                                      std::to_string(E.PayloadBytes) + " queued " +
                                      std::to_string(E.QueueLength) +
                                      (E.Session != 0 ? " by a session" : " by nobody"));
                  });
              }),
              0u);
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(Submit(*ClientP, 'p', 9999, 0, "nobody"), Hex(CmiRc::NoSuchDevice));
    ASSERT_EQ(Submit(*ClientP, 'p', 1003, 0, "pager"), "1003.1");
    ASSERT_TRUE(Finished(Key(1003, 1)));
    std::lock_guard<std::mutex> Guard(Lock);
    // Two spaces follow the code where Kind is empty, as for accepted and refused. A refused
    // message has number 0 and leaves the queue at 0. The report still counts its message as
    // queued, and bytes is the payload length: 6 for "nobody", 5 for "pager".
    EXPECT_EQ(Heard, (std::vector<std::string>{
                         "refused 9999.0 41700002  bytes 6 queued 0 by a session",
                         "accepted 1003.1 00000000  bytes 5 queued 1 by a session",
                         "reported 1003.1 00000000 delivered bytes 5 queued 1 by a session",
                     }));
}

} // namespace
