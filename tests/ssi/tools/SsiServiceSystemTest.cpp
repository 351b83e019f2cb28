// The simulator's system status service, driven by the native client: alarms and their
// events, system values, error texts, the system state the control requests change, password
// change, the challenge and cipher requests, and backup and restore held to the backup
// directory.
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiSimFixture.h"
#include "Tavrin/QuillmorFramework.h"
#include "qmsim/SimFiles.h"
#include "support/FileText.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

using namespace SsiSim;

namespace {

// Fetches the status file anew on each call, so a test sees the state at that moment. The start
// value 0xFFFFFFFF comes back both when the fetch fails and when the root has no such value, so a
// check for a small count such as 2 can't pass by accident.
uint32_t StatusValue(CSsiClient& Client, const char* NameP)
{
    TQmfRef<CQmfCfgFile> FileP;
    uint32_t Value = 0xFFFFFFFF;
    if (Client.SysFile_Get("status", false, &FileP) != 0) return Value;
    const CQmfCfgValue* ValueP = FileP->Root()->GetValue(NameP);
    if (ValueP) ValueP->Get(&Value);
    return Value;
}

// Two different fallbacks tell failures apart: "(no status)" means the file could not be fetched,
// while "(none)" from RootString means the file came but has no such text.
std::string StatusText(CSsiClient& Client, const char* NameP)
{
    TQmfRef<CQmfCfgFile> FileP;
    if (Client.SysFile_Get("status", false, &FileP) != 0) return "(no status)";
    return RootString(*FileP, NameP);
}

// The module events as "key:state", in arrival order.
std::vector<std::string> ModuleEvents(const CRecordingClient& Client)
{
    std::vector<std::string> Out;
    for (const SsiSim::Event& E : Client.Of(SsiSim::Event::Module))
        Out.push_back(std::to_string(E.Key) + ":" + std::to_string(E.State));
    return Out;
}

// Builds the list ModuleEvents gives when every module reports the same state once: 13 entries,
// from "0:7" to "17:7" for state 7. The keys jump from 9 to 15, and their order counts, because
// the tests compare whole vectors against arrival order.
std::vector<std::string> EveryModule(uint32_t State)
{
    std::vector<std::string> Out;
    for (const uint32_t Key : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17})
        Out.push_back(std::to_string(Key) + ":" + std::to_string(State));
    return Out;
}

using SsiServiceSystem = SsiSimTest;

// One session watches and another acts, so the events checked here are ones the service sent to a
// session that did not make the request.
TEST_F(SsiServiceSystem, TestAlarmsAreRaisedCountedAndClearedWithEventsToWatchers)
{
    auto WatcherP = Connect();
    auto ClientP = Connect("agent", AgentPw);
    ASSERT_TRUE(WatcherP && ClientP);
    ASSERT_EQ(WatcherP->Alarm_Monitor(true), 0u);

    // Taken before the first alarm is raised, as the lower bound for each CreateTime below.
    const uint32_t Before = uint32_t(std::time(nullptr));
    ASSERT_EQ(ClientP->Alarm_Test(SsiLevel_Info), 0u);
    ASSERT_EQ(ClientP->Alarm_Test(SsiLevel_Major), 0u);
    ASSERT_EQ(ClientP->Alarm_Test(SsiLevel_Info), 0u);
    // Events arrive apart from the answers to Alarm_Test, so all three must be in before the list
    // is copied and indexed.
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::Alarms, 3));
    const std::vector<SsiSim::Event> Raised = WatcherP->Of(SsiSim::Event::Alarms);
    struct Expected
    {
        uint32_t Code;
        uint8_t Level;
        uint32_t Count;
    };
    // The levels were sent as Info, Major, Info. The third event therefore repeats the first code
    // with Count 2: raising an alarm that is already there counts it up and does not add another.
    // The low digit of each code equals the level, 1 or 3.
    const Expected Order[] = {{0x80000001, 1, 1}, {0x80000003, 3, 1}, {0x80000001, 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Raised[i].List.size(), 1u);
        const SsiAlarm& A = Raised[i].List[0];
        EXPECT_EQ(A.Key.Code, Order[i].Code) << i;
        EXPECT_EQ(A.Key.Module, 0u);
        EXPECT_EQ(A.Level, Order[i].Level) << i;
        EXPECT_EQ(A.Count, Order[i].Count) << i;
        EXPECT_GE(A.CreateTime, Before);
        EXPECT_GE(A.ChangeTime, A.CreateTime);
    }

    // The table holds each alarm once, in the order they were first raised.
    TQmfRef<CSsiAlarmSummary> SummaryP;
    ASSERT_EQ(ClientP->Alarm_Get(&SummaryP), 0u);
    ASSERT_EQ(SummaryP->AlarmCount(), 2u);
    EXPECT_EQ(SummaryP->AlarmP(0)->Key.Code, 0x80000001u);
    EXPECT_EQ(SummaryP->AlarmP(0)->Count, 2u);
    EXPECT_EQ(SummaryP->AlarmP(1)->Key.Code, 0x80000003u);

    // Clearing takes an alarm off and tells the watchers, at level Clear.
    WatcherP->ClearEvents();
    ASSERT_EQ(ClientP->Alarm_Clr(SsiAlarmKey{0x80000001, 0, 0}), 0u);
    // The same key a second time finds nothing, as the first clear removed the alarm. The next
    // request has a code that is still in the table but another second field, so the code alone
    // does not identify an alarm.
    EXPECT_EQ(ClientP->Alarm_Clr(SsiAlarmKey{0x80000001, 0, 0}), SsiRc::AlarmNotFound);
    EXPECT_EQ(ClientP->Alarm_Clr(SsiAlarmKey{0x80000003, 1, 0}), SsiRc::AlarmNotFound);
    // The two refused clears must send no alarm of their own; the event looked at is the one from
    // the clear that worked.
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::Alarms, 1));
    const SsiAlarm Cleared = WatcherP->Of(SsiSim::Event::Alarms)[0].List.at(0);
    EXPECT_EQ(Cleared.Key.Code, 0x80000001u);
    EXPECT_EQ(Cleared.Level, SsiLevel_Clear);
    ASSERT_EQ(ClientP->Alarm_Get(&SummaryP), 0u);
    ASSERT_EQ(SummaryP->AlarmCount(), 1u);

    // A test at level Clear clears every test alarm; a level above Fatal is not a level.
    EXPECT_EQ(ClientP->Alarm_Test(6), SsiRc::UnsupportedRequest);
    ASSERT_EQ(ClientP->Alarm_Test(SsiLevel_Clear), 0u);
    ASSERT_EQ(ClientP->Alarm_Get(&SummaryP), 0u);
    EXPECT_EQ(SummaryP->AlarmCount(), 0u);
    // The events were last emptied before Alarm_Clr, so the first of the two is that clear and the
    // second comes from the test at level Clear, which took off the one alarm left.
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::Alarms, 2));

    // A watcher that stops hears of no more alarms.
    ASSERT_EQ(WatcherP->Alarm_Monitor(false), 0u);
    // Emptied only after monitoring is off, so an event from the earlier steps can't be mistaken
    // for a new one.
    WatcherP->ClearEvents();
    ASSERT_EQ(ClientP->Alarm_Test(SsiLevel_Fatal), 0u);
    // The watcher asks for the table itself. An event sent to it for the Fatal alarm would have
    // come in ahead of this answer, so the check for no events needs no delay.
    ASSERT_EQ(WatcherP->Alarm_Get(&SummaryP), 0u);
    EXPECT_EQ(SummaryP->AlarmCount(), 1u);
    EXPECT_TRUE(WatcherP->Of(SsiSim::Event::Alarms).empty());
}

TEST_F(SsiServiceSystem, ValuesGroupsAndErrorTexts)
{
    auto OpsP = Connect();
    auto AgentP = Connect("agent", AgentPw);
    ASSERT_TRUE(OpsP && AgentP);
    uint32_t Value = 0;
    ASSERT_EQ(OpsP->GetCompIndex(&Value), 0u);
    EXPECT_EQ(Value, 1u);
    ASSERT_EQ(OpsP->GetCompatibilityNumber(&Value), 0u);
    // The service must report the same number as the framework linked into the test. Widening to
    // int64_t keeps each 32-bit value non-negative in the comparison.
    EXPECT_EQ(int64_t(Value), Tavrin::QuillmorDotNet::QuillmorFramework::GetCompatibilityNumber());
    ASSERT_EQ(OpsP->VerifyUserGroup(&Value), 0u);
    // The answer depends on the account behind the session: 12 for the default login, 2 for the
    // agent.
    EXPECT_EQ(Value, 12u);
    ASSERT_EQ(AgentP->VerifyUserGroup(&Value), 0u);
    EXPECT_EQ(Value, 2u);

    struct Case
    {
        uint32_t Code;
        uint32_t Language;
        const char* Text;
    };
    char Text[128];
    // Language 1031 gets the same English text as 1033 here. A code without a text still makes
    // ErrorText return true, with "Unknown Error" in the buffer, so the return value doesn't tell
    // whether a text was found.
    for (const Case& C : {Case{SsiRc::FileLocked, 1033, "File locked by another session."},
                          Case{SsiRc::FileLocked, 1031, "File locked by another session."},
                          Case{0, 1033, "Success."}, Case{TriRc::BadAccount, 1033, "Bad account."},
                          Case{0x4120FFFF, 1033, "Unknown Error"}}) {
        EXPECT_TRUE(OpsP->ErrorText(C.Code, C.Language, Text, sizeof Text));
        EXPECT_STREQ(Text, C.Text) << std::hex << C.Code;
    }
}

TEST_F(SsiServiceSystem, TheMessageFileGivesTheTextsOfEachLanguage)
{
    // The host is taken down before its data directory is changed, and Restart brings one up that
    // finds the new file. The client connects only after that.
    m_HostP.reset();
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the restart.
    std::ofstream(DataDir() + "/messages.cfg")
        << "file messages; version 1; license 0; dataversion 0; minreadgroup 0; "
           "minwritegroup 0;\n{\n node English { u32 LanguageID=1033; node Errors {\n"
           "  string Message[0x41200000]=\"Locked.\"; } }\n"
           " node Deutsch { u32 LanguageID=1031; node Errors {\n"
           "  string Message[0x41200000]=\"Gesperrt.\"; } }\n}\n";
    Restart();
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    char Text[128];
    // 1036 has no node in the file and falls back to the English text, while 1031 finds its own.
    for (const auto& [Language, Expected] : std::vector<std::pair<uint32_t, std::string>>{
             {1033, "Locked."}, {1031, "Gesperrt."}, {1036, "Locked."}}) {
        EXPECT_TRUE(ClientP->ErrorText(SsiRc::FileLocked, Language, Text, sizeof Text));
        EXPECT_EQ(Text, Expected) << Language;
    }
    // Neither language node has a message for this code, so the answer is the general text, and
    // the call still returns true.
    EXPECT_TRUE(ClientP->ErrorText(SsiRc::FileNotFound, 1031, Text, sizeof Text));
    EXPECT_STREQ(Text, "Unknown Error");
}

TEST_F(SsiServiceSystem, ControlRequestsChangeTheStatusAndTheModulesStates)
{
    auto WatcherP = Connect();
    auto ClientP = Connect();
    ASSERT_TRUE(WatcherP && ClientP);
    ASSERT_EQ(WatcherP->Module_Monitor(true), 0u);
    // Switching monitoring on makes the service report the present state of each module, 13 events
    // without any change. They must be in before the first step clears the list.
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::Module, 13));
    EXPECT_EQ(ModuleEvents(*WatcherP), EveryModule(SsiModuleState_Running));
    EXPECT_EQ(StatusText(*ClientP, "State"), "Running");
    EXPECT_EQ(StatusText(*ClientP, "ActiveSide"), "Primary");

    struct Step
    {
        const char* Name;
        std::function<uint32_t()> Request;
        uint32_t Result;
        std::vector<std::string> Events;
        const char* State;
        const char* Side;
    };
    // A change of side reports all modules as restarting and then all as running, which makes 26
    // events. The two rounds may not be mixed, since the order is compared too.
    std::vector<std::string> Restart = EveryModule(SsiModuleState_Restarting);
    for (const std::string& E : EveryModule(SsiModuleState_Running))
        Restart.push_back(E);
    // The steps form one chain, each starting from the state the one before left, so they can't be
    // reordered. Failback is refused while the primary is active, works after the transfer to the
    // redundant side, and leaves the primary active for the shutdown. A repeated pause succeeds
    // but sends no events. The requests are only stored here and run in the loop below.
    const std::vector<Step> Steps = {
        {"pause", [&] { return ClientP->SystemPause(); }, 0, EveryModule(7), "Paused", "Primary"},
        {"pause again", [&] { return ClientP->SystemPause(); }, 0, {}, "Paused", "Primary"},
        {"resume", [&] { return ClientP->SystemResume(); }, 0, EveryModule(3), "Running",
         "Primary"},
        {"failback on the primary",
         [&] { return ClientP->Failback(); },
         SsiRc::FallbackNotPossible,
         {},
         "Running",
         "Primary"},
        {"transfer", [&] { return ClientP->ForceTransfer(); }, 0, Restart, "Running", "Redundant"},
        {"failback", [&] { return ClientP->Failback(); }, 0, Restart, "Running", "Primary"},
        {"shutdown", [&] { return ClientP->SystemShutdown(3); }, 0, EveryModule(7), "Shutdown",
         "Primary"},
        {"transfer when shut down",
         [&] { return ClientP->ForceTransfer(); },
         SsiRc::FallbackNotReady,
         {},
         "Shutdown",
         "Primary"},
        {"resume after shutdown", [&] { return ClientP->SystemResume(); }, 0, EveryModule(3),
         "Running", "Primary"},
    };
    for (const Step& S : Steps) {
        // Leaves just this step's events for the comparison at the end of the loop.
        WatcherP->ClearEvents();
        EXPECT_EQ(S.Request(), S.Result) << S.Name;
        EXPECT_EQ(StatusText(*ClientP, "State"), S.State) << S.Name;
        EXPECT_EQ(StatusText(*ClientP, "ActiveSide"), S.Side) << S.Name;
        // The status was read after the request's events were sent, and events go in order.
        uint32_t Index = 0;
        // This round trip runs on the watcher's own connection, so events sent before it are in
        // when it returns. Steps that expect none need it: waiting for zero events proves nothing,
        // and a stray one must show up in the comparison.
        ASSERT_EQ(WatcherP->GetCompIndex(&Index), 0u);
        EXPECT_TRUE(WatcherP->WaitEvents(SsiSim::Event::Module, S.Events.size()));
        EXPECT_EQ(ModuleEvents(*WatcherP), S.Events) << S.Name;
    }
    // Counts the transfer and the failback that worked; the two refused requests add nothing.
    // ShutdownMode keeps the 3 given to SystemShutdown even after the resume.
    EXPECT_EQ(StatusValue(*ClientP, "Transfers"), 2u);
    EXPECT_EQ(StatusValue(*ClientP, "ShutdownMode"), 3u);
    ASSERT_EQ(ClientP->GpsFactoryReset(), 0u);
    ASSERT_EQ(ClientP->GpsFactoryReset(), 0u);
    EXPECT_EQ(StatusValue(*ClientP, "GpsResets"), 2u);
    // The 60 seconds leave room for a slow run between the reset and this check.
    EXPECT_GE(StatusValue(*ClientP, "GpsResetTime"), uint32_t(std::time(nullptr)) - 60);
}

TEST_F(SsiServiceSystem, ChangedPasswordsAreTheOnlyOnesThatLogInAndAreNeverShown)
{
    auto ClientP = Connect("pw", PwPw);
    ASSERT_TRUE(ClientP);
    const char* NewPw = "second-Pw-4444";
    // The three refused changes come first, while the old password is still valid. The accepted
    // change after them again gives PwPw as the old one, which shows that none of them altered it.
    // The refused new passwords are one of 16 characters and an empty one; the accepted one has
    // 14.
    EXPECT_EQ(ClientP->ChangePW("wrong-old-pw", NewPw), SsiRc::InvalidLogin);
    EXPECT_EQ(ClientP->ChangePW(PwPw, "sixteen-chars-pw"), SsiRc::InvalidLogin);
    EXPECT_EQ(ClientP->ChangePW(PwPw, ""), SsiRc::InvalidLogin);
    ASSERT_EQ(ClientP->ChangePW(PwPw, NewPw), 0u);
    // TryLogin gives 1 for a login that works and the result code for one that is refused.
    EXPECT_EQ(TryLogin("pw", PwPw), TriRc::BadAccount);
    EXPECT_EQ(TryLogin("pw", NewPw), 1u);
    EXPECT_EQ(TryLogin("ops", OpsPw), 1u) << "other accounts keep theirs";
    // The session goes on as it was.
    uint32_t Index = 0;
    EXPECT_EQ(ClientP->GetCompIndex(&Index), 0u);

    // Kept over a restart, as a salted digest.
    const std::string Stored = FileText(DataDir() + "/passwords.cfg");
    EXPECT_NE(Stored.find("\"pw\""), std::string::npos);
    Restart();
    EXPECT_EQ(TryLogin("pw", NewPw), 1u);
    EXPECT_EQ(TryLogin("pw", PwPw), TriRc::BadAccount);
    struct stat St;
    ASSERT_EQ(::stat((DataDir() + "/passwords.cfg").c_str(), &St), 0);
    // Only the owner may read or write the password file.
    EXPECT_EQ(St.st_mode & 0777, 0600u);

    // The path has to be fetched while the host object exists; the next line destroys it before
    // the files are read.
    const std::string LogPath = m_HostP->LogPath();
    m_HostP.reset();
    // Both the old and the new password are looked for in the password file, the log and the
    // status image.
    for (const std::string& Text :
         {Stored, FileText(LogPath), FileText(DataDir() + "/sysfiles/status.img")}) {
        EXPECT_EQ(Text.find(NewPw), std::string::npos);
        EXPECT_EQ(Text.find(PwPw), std::string::npos);
    }
    for (const std::string& Line : Lines())
        EXPECT_EQ(Line.find(NewPw), std::string::npos) << Line;
}

TEST_F(SsiServiceSystem, ChallengesAndCiphersUseTheSystemsKeys)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    const std::vector<uint8_t> Plain = {'p', 'a', 'g', 'e', 0, 1, 2, 3};
    std::vector<uint8_t> Sealed, Opened, Other;
    ASSERT_EQ(Crypt(*ClientP, 'e', 1, Plain, &Sealed), 0u);
    // Sealing adds 28 bytes, so the 8 bytes of Plain become 36.
    EXPECT_EQ(Sealed.size(), Plain.size() + 28);
    ASSERT_EQ(Crypt(*ClientP, 'd', 1, Sealed, &Opened), 0u);
    EXPECT_EQ(Opened, Plain);
    // Another key, changed data, an unknown key or no data are refused.
    EXPECT_EQ(Crypt(*ClientP, 'd', 2, Sealed, &Other), SsiRc::AccessDenied);
    std::vector<uint8_t> Changed = Sealed;
    // Flips one bit inside the 36 sealed bytes; the service must refuse the data and not return
    // altered text.
    Changed[14] ^= 1;
    EXPECT_EQ(Crypt(*ClientP, 'd', 1, Changed, &Other), SsiRc::AccessDenied);
    EXPECT_EQ(Crypt(*ClientP, 'e', 200, Plain, &Other), SsiRc::AccessDenied);
    // Three bytes are fewer than the 28 that sealing adds, so this can't be sealed data. Too much
    // data, 70000 bytes in the next check, has a result code of its own.
    EXPECT_EQ(Crypt(*ClientP, 'd', 1, {1, 2, 3}, &Other), SsiRc::AccessDenied);
    EXPECT_EQ(Crypt(*ClientP, 'e', 1, std::vector<uint8_t>(70000, 7), &Other), SsiRc::OutOfBuffers);

    // A challenge has one answer under the system's key, which outlives a restart.
    std::vector<uint8_t> Answer, Again, OtherAnswer;
    // Crypt does not pass the key number on for a challenge, so the 0 has no effect.
    ASSERT_EQ(Crypt(*ClientP, 'c', 0, {9, 8, 7}, &Answer), 0u);
    EXPECT_EQ(Answer.size(), 32u);
    // Differs from the first challenge in the last bit of its last byte, which must be enough for
    // another answer.
    ASSERT_EQ(Crypt(*ClientP, 'c', 0, {9, 8, 6}, &OtherAnswer), 0u);
    EXPECT_NE(Answer, OtherAnswer);
    Restart();
    auto LaterP = Connect();
    ASSERT_TRUE(LaterP);
    ASSERT_EQ(Crypt(*LaterP, 'c', 0, {9, 8, 7}, &Again), 0u);
    EXPECT_EQ(Again, Answer);
    // Sealed dates from before the restart, so the key behind number 1 must have been kept as
    // well.
    ASSERT_EQ(Crypt(*LaterP, 'd', 1, Sealed, &Opened), 0u);
    EXPECT_EQ(Opened, Plain);
}

TEST_F(SsiServiceSystem, ABackupRestoresTheSystemFilesAsTheyWere)
{
    auto ClientP = Connect();
    auto WatcherP = Connect();
    ASSERT_TRUE(ClientP && WatcherP);
    ASSERT_EQ(ClientP->SysFile_Put(CfgFromText("file note; version 1; license 0; dataversion 0;"
                                               " minreadgroup 0; minwritegroup 0; "
                                               "{ string text=\"kept\"; }"),
                                   false),
              0u);
    uint32_t NoteUid = 0;
    // Noted before the backup, to show later that the restored file is still the same one to the
    // service.
    ASSERT_EQ(ClientP->SysFile_Uid("note", &NoteUid), 0u);
    ASSERT_EQ(Backup(*ClientP, "nightly/first", 0xFFFFFFFF), 0u);
    EXPECT_EQ(Backup(*ClientP, "nightly/first", 0xFFFFFFFF), 0u) << "a backup replaces one";
    EXPECT_TRUE(SimIsFile(DataDir() + "/backups/nightly/first"));

    // Changes after the backup: one file edited, one deleted, one added.
    TQmfRef<CQmfCfgFile> FileP;
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &FileP), 0u);
    *FileP->Root()->AddValue("text") = "edited";
    ASSERT_EQ(ClientP->SysFile_Put(FileP, false), 0u);
    ASSERT_EQ(ClientP->SysFile_Del("computers"), 0u);
    ASSERT_EQ(ClientP->SysFile_Put(CfgFromText("file later; version 1; license 0; "
                                               "dataversion 0; minreadgroup 0; "
                                               "minwritegroup 0; { }"),
                                   false),
              0u);
    ASSERT_EQ(WatcherP->SysFile_Monitor(true), 0u);
    // Monitoring first reports the files already there, four at this point. They are waited for
    // and dropped, so that they don't mix with the events of the restore.
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::File, 4));
    WatcherP->ClearEvents();

    // A mask without the System module restores nothing; a lock holds a restore off.
    EXPECT_EQ(Restore(*ClientP, "nightly/first", 0x2), 0u);
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &FileP), 0u);
    EXPECT_EQ(RootString(*FileP, "text"), "edited");
    // The lock belongs to the other session and is on a file this test never edited, yet it holds
    // off the whole restore.
    ASSERT_EQ(WatcherP->SysFile_Lok("system"), 0u);
    EXPECT_EQ(Restore(*ClientP, "nightly/first", 0xFFFFFFFF), SsiRc::FileLocked);
    ASSERT_EQ(WatcherP->SysFile_Rel("system"), 0u);
    // The released event follows the answer: it must be in before the events are cleared.
    ASSERT_TRUE(WaitFor([&] {
        for (const SsiSim::Event& E : WatcherP->Of(SsiSim::Event::File))
            if (E.Name == "system" && E.Action == SsiSysFileAction_Released) return true;
        return false;
    }));
    WatcherP->ClearEvents();

    // Bit 0 alone is enough to bring the system files back; the full mask is not needed.
    ASSERT_EQ(Restore(*ClientP, "nightly/first", 0x1), 0u);
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &FileP), 0u);
    EXPECT_EQ(RootString(*FileP, "text"), "kept");
    EXPECT_EQ(FileP->GetDataVersion(), 3u) << "above the version it replaced";
    uint32_t Uid = 0;
    ASSERT_EQ(ClientP->SysFile_Uid("note", &Uid), 0u);
    EXPECT_EQ(Uid, NoteUid);
    // The restore also removes what was added after the backup, and the next check finds the
    // deleted file back.
    EXPECT_EQ(ClientP->SysFile_Get("later", false, &FileP), SsiRc::FileNotFound);
    ASSERT_EQ(ClientP->SysFile_Get("computers", false, &FileP), 0u);
    ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::File, 4));
    // A set, because the order in which the restore handles the files is not part of the check.
    // The actions differ by what happened: 1 for the file that came back, 0 for the one removed, 4
    // for those replaced, including "system", which had not been edited.
    std::set<std::string> Seen;
    for (const SsiSim::Event& E : WatcherP->Of(SsiSim::Event::File))
        Seen.insert(E.Name + " a" + std::to_string(E.Action));
    EXPECT_EQ(Seen, (std::set<std::string>{"computers a1", "later a0", "note a4", "system a4"}));
}

TEST_F(SsiServiceSystem, BackupAndRestorePathsThatLeaveTheBackupDirectoryAreRefused)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    const std::string Outside = m_Dir.File("outside");
    ASSERT_EQ(::mkdir(Outside.c_str(), 0700), 0);
    // Three links are laid in the backup directory: "out" to a directory outside, "link" to a file
    // outside that does not exist, and "inside" to "kept", which lies within but does not exist
    // yet.
    ASSERT_EQ(::symlink(Outside.c_str(), (DataDir() + "/backups/out").c_str()), 0);
    ASSERT_EQ(::symlink((Outside + "/file").c_str(), (DataDir() + "/backups/link").c_str()), 0);
    ASSERT_EQ(
        ::symlink((DataDir() + "/backups/kept").c_str(), (DataDir() + "/backups/inside").c_str()),
        0);
    const std::string Backups = DataDir() + "/backups";
    struct Case
    {
        std::string Path;
        uint32_t Code;
    };
    // The first eight lead outside by an absolute path, by "..", through a link or as a file URL,
    // and are denied. Another URL scheme is an unsupported transport. The rest are no usable
    // names: empty, the backup directory itself, a line break, 300 characters, or too deep.
    const std::vector<Case> Cases = {
        {Outside + "/b1", SsiRc::AccessDenied},
        {"/etc/qmsim-backup", SsiRc::AccessDenied},
        {"../accounts.cfg", SsiRc::AccessDenied},
        {"a/../../sysfiles/system.img", SsiRc::AccessDenied},
        {Backups + "/../accounts.cfg", SsiRc::AccessDenied},
        {"out/b2", SsiRc::AccessDenied},
        {"link", SsiRc::AccessDenied},
        {"file://" + Outside + "/b3", SsiRc::AccessDenied},
        {"ftp://example.org/b4", SsiRc::UnsupportedTransport},
        {"", SsiRc::InvalidName},
        {Backups, SsiRc::InvalidName},
        {"bad\nname", SsiRc::InvalidName},
        {std::string(300, 'n'), SsiRc::InvalidName},
        {[] {
             // Builds 100 times "d/" and then "b": 201 characters in 101 path parts.
             std::string Deep;
             for (int i = 0; i < 100; ++i)
                 Deep += "d/";
             return Deep + "b";
         }(),
         SsiRc::InvalidName},
    };
    for (const Case& C : Cases) {
        // Both requests must give the same code. None of these backups exists, so a restore that
        // answers AccessDenied and not FileNotFound has judged the path before looking for the
        // file.
        EXPECT_EQ(Backup(*ClientP, C.Path.c_str(), 1), C.Code) << C.Path;
        EXPECT_EQ(Restore(*ClientP, C.Path.c_str(), 1), C.Code) << C.Path;
    }
    // rmdir works only on an empty directory, so its success is the proof.
    EXPECT_EQ(::rmdir(Outside.c_str()), 0) << "nothing was written outside";

    // Inside the directory: relative, absolute, as a URL, and through a link that stays. A link
    // to nothing may point anywhere, and is refused.
    EXPECT_EQ(Backup(*ClientP, "inside", 1), SsiRc::AccessDenied);
    // The order matters: "kept" has to be written before "inside", because the link is accepted
    // only once its target exists. Each backup is restored straight away under the same path.
    for (const std::string& Path :
         {std::string("plain"), Backups + "/absolute", "file://" + Backups + "/url",
          std::string("kept"), std::string("inside")}) {
        EXPECT_EQ(Backup(*ClientP, Path.c_str(), 1), 0u) << Path;
        EXPECT_EQ(Restore(*ClientP, Path.c_str(), 1), 0u) << Path;
    }
    // The backup through the link went to the file it names; the link stays.
    struct stat Link;
    // lstat describes the link itself; stat would follow it and report the file behind it.
    ASSERT_EQ(::lstat((Backups + "/inside").c_str(), &Link), 0);
    EXPECT_TRUE(S_ISLNK(Link.st_mode));
    EXPECT_TRUE(SimIsFile(Backups + "/kept"));
    // 0x400 is bit 10 alone, and 10 is not among the keys in EveryModule.
    EXPECT_EQ(Backup(*ClientP, "plain", 0x400), SsiRc::ModuleNotFound) << "no served module";
    EXPECT_EQ(Restore(*ClientP, "missing", 1), SsiRc::FileNotFound);
    EXPECT_EQ(Restore(*ClientP, "nightly", 1), SsiRc::FileNotFound);
    // The temporary stream closes here, so the text is on disk when the restore reads it. A file
    // that exists but is no backup gets another code than a missing one.
    std::ofstream(Backups + "/garbage") << "not a backup";
    EXPECT_EQ(Restore(*ClientP, "garbage", 1), SsiRc::SysFileInvalid);
}

} // namespace
