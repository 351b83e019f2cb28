// The system status client's events from the server kit (file, module and alarm events with the
// conversions of their values), handlers that raise, and disposal: every operation refused
// afterwards and no event delivered.
#include "SsiFacadeFixture.h"
#include "Tavrin/PlatformExceptions.h"
#include "ZerER/TriStart.h"
#include "support/FacadeRaised.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace SsiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Sends unsolicited events from the kit and compares the lines the recorder writes for them, then
// checks what remains of the client after a handler throws and after disposal. The small builders
// make the raw event with unsigned 32-bit numbers, and the expected lines show those numbers after
// the client has widened them with sign. Events arrive separately from the test's own calls, so
// the tests wait for a line or a count before comparing. The table of operations lists calls that
// must all be refused once the client is disposed.
TQmfRef<CTriPdu> FileEventPdu(const char* NameP, uint8_t Action, uint32_t DataVersion)
{
    return new CSsiPdu_Evt_FilEvent(NameP, Action, DataVersion, DummyArg{}, Tri_CurrentTime());
}

// Key and State go out unsigned. The client reports the key with sign, so 0xFFFFFFF0 is expected
// as -16.
TQmfRef<CTriPdu> ModuleEventPdu(uint32_t Key, uint32_t State)
{
    return new CSsiPdu_Evt_ModEvent(Key, State, DummyArg{}, Tri_CurrentTime());
}

TEST_F(SsiFacade, FileEventsMapTheirActionAndWidenTheDataVersionWithSign)
{
    SendEvent(FileEventPdu("system", 4, 7));
    SendEvent(FileEventPdu("devices", 9, 0xFFFFFFFF)); // no such action: FileDel
    SendEvent(FileEventPdu("zones", 5, 0x80000000));
    // Four lines are the connection made by the fixture plus the three file events.
    ASSERT_TRUE(m_RaisedP->WaitCount(4));
    EXPECT_EQ(m_RaisedP->Lines(), (std::vector<std::string>{"ConnectEvent", "FileEvent system 4 7",
                                                            "FileEvent devices 0 -1",
                                                            "FileEvent zones 5 -2147483648"}));
}

TEST_F(SsiFacade, ModuleEventsOfTheRedundancyStatesAreNotRaised)
{
    SendEvent(ModuleEventPdu(3, 3));
    SendEvent(ModuleEventPdu(4, 103));
    SendEvent(ModuleEventPdu(5, 9));
    // Serves as the end marker. Once its line is there, the two events sent before it have been
    // handled, so their missing lines mean they were dropped and are not just late.
    SendEvent(ModuleEventPdu(0xFFFFFFF0, 8));
    ASSERT_TRUE(m_RaisedP->WaitFor("ModuleEvent -16 8"));
    EXPECT_EQ(m_RaisedP->Lines(),
              (std::vector<std::string>{"ConnectEvent", "ModuleEvent 3 3", "ModuleEvent -16 8"}));
}

TEST_F(SsiFacade, AlarmEventsWidenTheirNumbersWithSign)
{
    SsiAlarm A{};
    A.Key = {0x80000001, 16, 0xFFFFFFFF};
    A.Level = 5;
    A.Count = 3;
    A.CreateTime = 0x90000000;
    A.ChangeTime = 0x7FFFFFFF;
    SsiAlarm B{};
    B.Key = {0x1A, 2, 3};
    B.Level = 1;
    B.Count = 0xFFFFFFFF;
    // Both alarms travel in one event, so the recorder writes a single line with their number,
    // "AlarmEvent 2".
    SendEvent(AlarmEventPdu({A, B}));
    ASSERT_TRUE(m_RaisedP->WaitFor("AlarmEvent 2"));
    const std::vector<SsiAlarmData> Alarms = m_RaisedP->LastAlarms();
    ASSERT_EQ(Alarms.size(), 2u);
    // 0x80000001 becomes -2147483647 and 0xFFFFFFFF becomes -1, unlike GetCurrentAlarms, which
    // reads the same fields as unsigned.
    EXPECT_EQ(Alarms[0].Key(), AlarmKey(-2147483647, ModuleType::AlarmRelay, -1));
    EXPECT_EQ(Alarms[0].Level(), SsiAlarmLevel::Fatal);
    // The inner cast brings in the sign before widening, giving -1879048192. A direct cast to
    // int64_t would expect 2415919104.
    EXPECT_EQ(Alarms[0].CreateTimestamp(), int64_t(int32_t(0x90000000)));
    EXPECT_EQ(Alarms[0].ChangeTimestamp(), 0x7FFFFFFF);
    EXPECT_EQ(Alarms[0].Count(), 3);
    EXPECT_EQ(Alarms[1].Key(), AlarmKey(0x1A, ModuleType::Enterprise, 3));
    EXPECT_EQ(Alarms[1].Level(), SsiAlarmLevel::Info);
    EXPECT_EQ(Alarms[1].Count(), -1);
}

TEST_F(SsiFacade, AHandlerThatRaisesStopsItsRaiseOnlyAndTheConnectionStays)
{
    m_ClientP->FileEvent.Add([](SsiClient&, const std::shared_ptr<SsiClient::FileEventArgs>& A) {
        // Throws for one file name only, so the second event shows that the handler list still
        // works after a failure.
        if (A->FileName() == "bad") throw std::runtime_error("handler failed");
    });
    SendEvent(FileEventPdu("bad", 1, 1));
    SendEvent(FileEventPdu("good", 1, 2));
    ASSERT_TRUE(m_RaisedP->WaitFor("FileEvent good 1 2"));
    // The recorder subscribed first and saw both; the connection still serves requests.
    EXPECT_EQ(m_RaisedP->Lines()[1], "FileEvent bad 1 1");
    Answer(AnswerCompIndex(4));
    EXPECT_EQ(m_ClientP->GetComputerIndex(), 4);
}

TEST(SsiEventArgs, RefuseNullArguments)
{
    QmTest::ExpectArgumentError(
        [] { SsiClient::FileEventArgs Args(nullptr, SsiFileAction::FileAdd, 1); }, false,
        "fileName", "fileName cannot be null.");
    QmTest::ExpectArgumentError(
        [] {
            // The cast gives the null its exact type, so the constructor taking a pointer to a
            // vector is chosen.
            SsiClient::AlarmEventArgs Args(static_cast<const std::vector<SsiAlarmData>*>(nullptr));
        },
        false, "alarms", "alarms cannot be null.");
}

// Each operation of the client, called after disposal.
const std::vector<std::pair<const char*, std::function<void(SsiClient&)>>> AllOperations = {
    {"GetFileId", [](SsiClient& C) { C.GetFileId("f"); }},
    {"GetFileIdOfNull", [](SsiClient& C) { C.GetFileId(nullptr); }},
    {"GetFile", [](SsiClient& C) { C.GetFile("f", false); }},
    {"PutFile",
     [](SsiClient& C) {
         // A real file is passed, so disposal is the sole ground for refusing this call.
         CfgFile F("f");
         C.PutFile(&F, false);
     }},
    {"LockFile", [](SsiClient& C) { C.LockFile("f"); }},
    {"ReleaseFile", [](SsiClient& C) { C.ReleaseFile("f"); }},
    {"DeleteFile", [](SsiClient& C) { C.DeleteFile("f"); }},
    {"ClearAlarm", [](SsiClient& C) { C.ClearAlarm(AlarmKey(1, ModuleType::Core, 1)); }},
    {"GetCurrentAlarms", [](SsiClient& C) { C.GetCurrentAlarms(); }},
    {"SetTestAlarm", [](SsiClient& C) { C.SetTestAlarm(SsiAlarmLevel::Minor); }},
    {"GetComputerIndex", [](SsiClient& C) { C.GetComputerIndex(); }},
    {"GetCompatibilityNumber", [](SsiClient& C) { C.GetCompatibilityNumber(); }},
    {"VerifyUserAccessGroup", [](SsiClient& C) { C.VerifyUserAccessGroup(); }},
    {"ChangePassword", [](SsiClient& C) { C.ChangePassword("a", std::string(40, 'b')); }},
    {"GetErrorText", [](SsiClient& C) { C.GetErrorText(-1); }},
    {"BackupSystem", [](SsiClient& C) { C.BackupSystem("u", ModuleMask::All); }},
    {"RestoreSystem", [](SsiClient& C) { C.RestoreSystem(nullptr, ModuleMask::All); }},
    {"SystemPause", [](SsiClient& C) { C.SystemPause(); }},
    {"SystemResume", [](SsiClient& C) { C.SystemResume(); }},
    {"FailBack", [](SsiClient& C) { C.FailBack(); }},
    {"MonitorFileEvents", [](SsiClient& C) { C.MonitorFileEvents(true); }},
    {"MonitorModuleEvents", [](SsiClient& C) { C.MonitorModuleEvents(true); }},
    {"MonitorNewAlarmEvents", [](SsiClient& C) { C.MonitorNewAlarmEvents(true); }},
    {"Connect", [](SsiClient& C) { C.Connect(); }},
    {"Disconnect", [](SsiClient& C) { C.Disconnect(); }},
};

TEST_F(SsiFacade, AfterDisposeEveryOperationRaisesObjectDisposedAndNoEventArrives)
{
    m_ClientP->Dispose();
    // A second Dispose must do nothing and raise nothing.
    m_ClientP->Dispose();
    // Some rows pass arguments that are refused on a live client: a null name, a password of 40
    // characters, the error code -1. They must still report the disposal, which shows that it is
    // checked before those arguments.
    QmTest::ExpectAllDisposed(*m_ClientP, AllOperations, "Tavrin.QuillmorDotNet.SsiClient");
    // Null passwords are checked before the disposal.
    EXPECT_THROW(m_ClientP->ChangePassword(nullptr, "n"), ArgumentNullException);
    EXPECT_TRUE(Requests().empty());
    // The released client went away (the kit saw its connection end); nothing reached its
    // events, its DisconnectEvent included.
    ASSERT_TRUE(WaitFor([&] {
        // Either kind of ending counts, because the test is about the connection going away and
        // not about how it is closed.
        for (KitEvent E : m_Kit->Events())
            if (E == KitEvent::Break || E == KitEvent::Disconnect) return true;
        return false;
    }));
    // Compared after the kit has seen the end, so an event raised while closing has had its chance
    // to appear. The one line left is from the fixture's connect.
    EXPECT_EQ(m_RaisedP->Lines(), std::vector<std::string>{"ConnectEvent"});
}

} // namespace
