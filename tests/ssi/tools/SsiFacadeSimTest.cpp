// The public system status client against the simulator in the test's process: a system file
// fetched, edited and stored with its events and locks between two clients, test alarms with
// the top bit set raised and cleared, system values, control, password change, backup and
// restore, QmModuleDir over the simulator's system file, and a system view published from it.
#include "Interface/SsiResultCodes.h"
#include "SsiSimFixture.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/QmModuleDir.h"
#include "Tavrin/QuillmorFramework.h"
#include "Tavrin/SsiClient.h"
#include "Tavrin/SystemView.h"
#include "ssi/support/SsiRaised.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

using namespace SsiSim;
using namespace Tavrin::QuillmorDotNet;

namespace {

using QmTest::FailCodeOf;

struct Connected
{
    std::unique_ptr<SsiClient> ClientP;
    std::unique_ptr<QmTest::CRaised> RaisedP;

    SsiClient* operator->() const { return ClientP.get(); }
};

class SsiFacadeSim : public SsiSimTest
{
protected:
    void TearDown() override
    {
        for (Connected& C : m_Facades) {
            C.ClientP.reset();
            C.RaisedP.reset();
        }
        SsiSimTest::TearDown();
    }

    // A public client logged in as User, its events recorded.
    Connected& Login(const char* UserP = "ops", const char* PasswordP = OpsPw)
    {
        Connected C;
        C.ClientP = std::make_unique<SsiClient>(m_HostP->Address(), UserP, PasswordP,
                                                ModuleType::System, TransportType::Tcp);
        C.RaisedP = std::make_unique<QmTest::CRaised>(*C.ClientP);
        C.ClientP->Connect();
        EXPECT_TRUE(C.RaisedP->WaitFor("ConnectEvent")) << UserP;
        m_Facades.push_back(std::move(C));
        return m_Facades.back();
    }

    // A deque: the references Login gives stay valid as more clients come.
    std::deque<Connected> m_Facades;
};

std::string Motd(SsiClient& Client)
{
    std::unique_ptr<CfgFile> FileP = Client.GetFile("system", false);
    std::unique_ptr<CfgValue> ValueP = FileP->Root()->GetValue("motd");
    return ValueP ? ValueP->String() : "(none)";
}

TEST_F(SsiFacadeSim, ASystemFileIsFetchedEditedAndStoredWithEventsAndLocks)
{
    Connected& A = Login();
    Connected& B = Login("pw", PwPw);
    A->MonitorFileEvents(true);
    // Watching starts with a "monitoring" event of every file.
    const std::string First = A.RaisedP->WaitPrefix("FileEvent system 5 ");
    ASSERT_FALSE(First.empty());
    const int64_t Version = std::stoll(First.substr(First.rfind(' ') + 1));

    std::unique_ptr<CfgFile> FileP = A->GetFile("system", true);
    EXPECT_EQ(FileP->DataVersion(), Version);
    EXPECT_EQ(FailCodeOf([&] { B->LockFile("system"); }), int64_t{SsiRc::FileLocked});
    FileP->Root()->AddValue("motd")->SetString("edited by the facade");
    A->PutFile(FileP.get(), true);
    EXPECT_FALSE(A.RaisedP->WaitPrefix("FileEvent system 3 ").empty()); // released
    EXPECT_TRUE(A.RaisedP->WaitFor("FileEvent system 4 " + std::to_string(Version + 1)));
    EXPECT_EQ(Motd(*B.ClientP), "edited by the facade");

    // A copy read before the change is stale now.
    EXPECT_EQ(FailCodeOf([&] { B->PutFile(FileP.get(), false); }), int64_t{SsiRc::InterlockFail});
    EXPECT_EQ(FailCodeOf([&] { B->ReleaseFile("system"); }), int64_t{SsiRc::FileNotLocked});

    CfgFile Scratch("scratch");
    Scratch.Root()->AddValue("n")->SetInt(1);
    B->PutFile(&Scratch, false);
    const int64_t Uid = B->GetFileId("scratch");
    EXPECT_GT(Uid, 0);
    B->LockFile("scratch");
    B->DeleteFile("scratch");
    EXPECT_TRUE(A.RaisedP->WaitPrefix("FileEvent scratch 0 ").size() > 0);
    EXPECT_EQ(FailCodeOf([&] { B->GetFile("scratch", false); }), int64_t{SsiRc::FileNotFound});
}

TEST_F(SsiFacadeSim, TestAlarmsWithTheTopBitSetAreNegativeInEventsAndPositiveWhenListed)
{
    Connected& Watcher = Login();
    Connected& Agent = Login("agent", AgentPw);
    Watcher->MonitorNewAlarmEvents(true);
    Agent->SetTestAlarm(SsiAlarmLevel::Critical);
    ASSERT_TRUE(Watcher.RaisedP->WaitFor("AlarmEvent 1"));
    const std::vector<SsiAlarmData> Raised = Watcher.RaisedP->LastAlarms();
    ASSERT_EQ(Raised.size(), 1u);
    EXPECT_EQ(Raised[0].Key(), AlarmKey(int64_t(int32_t(0x80000004)), ModuleType::System, 0));
    EXPECT_EQ(Raised[0].Level(), SsiAlarmLevel::Critical);

    const std::vector<SsiAlarmData> Listed = Agent->GetCurrentAlarms();
    ASSERT_EQ(Listed.size(), 1u);
    EXPECT_EQ(Listed[0].Key(), AlarmKey(0x80000004, ModuleType::System, 0));
    EXPECT_EQ(Listed[0].Count(), 1);
    EXPECT_EQ(Listed[0].CreateTimestamp(), Raised[0].CreateTimestamp());

    Watcher.RaisedP->Clear();
    Agent->ClearAlarm(Listed[0].Key());
    ASSERT_TRUE(Watcher.RaisedP->WaitFor("AlarmEvent 1"));
    EXPECT_EQ(Watcher.RaisedP->LastAlarms()[0].Level(), SsiAlarmLevel::Clear);
    EXPECT_TRUE(Agent->GetCurrentAlarms().empty());
    EXPECT_EQ(FailCodeOf([&] { Agent->ClearAlarm(Listed[0].Key()); }),
              int64_t{SsiRc::AlarmNotFound});
}

TEST_F(SsiFacadeSim, ValuesControlAndPassword)
{
    Connected& Ops = Login();
    Connected& Agent = Login("agent", AgentPw);
    EXPECT_EQ(Ops->GetComputerIndex(), 1);
    EXPECT_EQ(Ops->GetCompatibilityNumber(), QuillmorFramework::GetCompatibilityNumber());
    EXPECT_EQ(Ops->VerifyUserAccessGroup(), SsiUserGroupLevel::UserGroup_Root);
    EXPECT_EQ(Agent->VerifyUserAccessGroup(), SsiUserGroupLevel::UserGroup_Agent);
    EXPECT_EQ(Ops->GetErrorText(SsiRc::FileLocked), "File locked by another session.");
    EXPECT_EQ(Ops->GetErrorText(0x7FFF), "Unknown Error");

    Ops->MonitorModuleEvents(true);
    ASSERT_TRUE(Ops.RaisedP->WaitFor("ModuleEvent 17 3")); // every module is running
    Ops.RaisedP->Clear();
    Ops->SystemPause();
    EXPECT_TRUE(Ops.RaisedP->WaitFor("ModuleEvent 17 7"));
    Ops->SystemResume();
    EXPECT_TRUE(Ops.RaisedP->WaitFor("ModuleEvent 17 3"));
    // The primary computer is active: there is nothing to fail back from.
    EXPECT_EQ(FailCodeOf([&] { Ops->FailBack(); }), int64_t{SsiRc::FallbackNotPossible});

    Connected& Pw = Login("pw", PwPw);
    EXPECT_EQ(FailCodeOf([&] { Pw->ChangePassword("wrong", "new-Pw-4"); }),
              int64_t{SsiRc::InvalidLogin});
    Pw->ChangePassword(PwPw, "new-Pw-4");
    Login("pw", "new-Pw-4");
}

TEST_F(SsiFacadeSim, BackupTwiceThenRestoreGivesTheFilesBack)
{
    Connected& Ops = Login();
    const std::string Before = Motd(*Ops.ClientP);
    Ops->BackupSystem("one", ModuleMask::System);
    ASSERT_TRUE(Ops.RaisedP->WaitFor("SystemBackupEvent 0"));
    Ops->BackupSystem("nested/two", ModuleMask::All);
    ASSERT_TRUE(Ops.RaisedP->WaitCount(3));
    EXPECT_EQ(Ops.RaisedP->Lines()[2], "SystemBackupEvent 0");

    std::unique_ptr<CfgFile> FileP = Ops->GetFile("system", false);
    FileP->Root()->AddValue("motd")->SetString("after the backup");
    Ops->PutFile(FileP.get(), false);
    ASSERT_EQ(Motd(*Ops.ClientP), "after the backup");
    Ops->RestoreSystem("one", ModuleMask::System);
    ASSERT_TRUE(Ops.RaisedP->WaitFor("SystemRestoreEvent 0"));
    EXPECT_EQ(Motd(*Ops.ClientP), Before);

    // A path out of the backup directory is refused in the outcome event.
    Ops->BackupSystem("../outside", ModuleMask::System);
    EXPECT_TRUE(Ops.RaisedP->WaitFor("SystemBackupEvent " + std::to_string(SsiRc::AccessDenied)));
}

TEST_F(SsiFacadeSim, ModuleDirAndSystemViewReadTheSimulatorsSystemFiles)
{
    Connected& Ops = Login();
    const std::string Address = m_HostP->Address();
    QmModuleDir Dir;
    Dir.GetModules(Ops.ClientP.get());
    for (const std::vector<std::string>* ListP :
         {&Dir.RZoneHosts(), &Dir.BsmHosts(), &Dir.CoreHosts(), &Dir.netSCHosts(), &Dir.WebIHosts(),
          &Dir.EnterpriseHosts(), &Dir.BillXHosts(), &Dir.EncoderHosts(), &Dir.GatewayHosts(),
          &Dir.MonitorHosts()})
        EXPECT_EQ(*ListP, std::vector<std::string>{Address});

    std::unique_ptr<CfgFile> SystemP = Ops->GetFile("system", false);
    std::unique_ptr<CfgFile> ComputersP = Ops->GetFile("computers", false);
    CfgFile Messages("messages");
    std::unique_ptr<CfgNode> ErrorsP = Messages.Root()->AddChild("English")->AddChild("Errors");
    ErrorsP->AddValue("Message", SsiRc::FileLocked)->SetString("locked");
    const std::string Name = "sim-" + std::to_string(std::random_device{}());
    SystemView_Pub View(Name, SystemP.get(), ComputersP.get(), &Messages);
    SystemView_Sub Sub(Name);
    ASSERT_EQ(Sub.HostCount(), 2);
    auto PrimaryP = Sub.MasterHost(true);
    ASSERT_TRUE(PrimaryP);
    EXPECT_EQ(PrimaryP->Url(), Address);
    EXPECT_EQ(PrimaryP->Index(), 1);
    EXPECT_EQ(PrimaryP->Esn(), 1);
    EXPECT_EQ(Sub.HostByCompIndex(1, false)->Esn(), 2);
    EXPECT_EQ(Sub.ErrorMessage(SsiRc::FileLocked), "locked");
}

} // namespace
