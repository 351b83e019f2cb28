// The provisioning service's database file: owner only, kept across a restart, made with the
// example population once; and the table of operations it serves.
#include "DpiSimFixture.h"
#include "dpi/interface/DpiTestData.h"
#include "qmsim/services/dpi/CSimDpiService.h"
#include "qmsim/services/dpi/SimDpiOperations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace DpiSim;
using DpiTest::Hex;

namespace {

using DpiServiceFiles = DpiSimTest;

uint32_t ModeOf(const std::string& Path)
{
    struct stat St
    {
    };
    return ::stat(Path.c_str(), &St) == 0 ? uint32_t(St.st_mode & 07777) : 0xFFFFFFFF;
}

TEST_F(DpiServiceFiles, TheDatabaseIsOwnerOnlyAndKeptAcrossARestart)
{
    const std::string Path = CSimDpiService::PathIn(DataDir());
    {
        auto ClientP = Connect();
        ASSERT_TRUE(ClientP);
        EXPECT_EQ(AddDevices(*ClientP, {4401}), Hex(0));
        EXPECT_EQ(ClientP->DelGroupList(6001, 3002), 0u);
        for (const char* SuffixP : {"", "-wal", "-shm"})
            EXPECT_EQ(ModeOf(Path + SuffixP), 0600u) << SuffixP;
        EXPECT_EQ(ModeOf(DataDir() + "/dpi"), 0700u);
    }
    Restart();
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(LastName(*ClientP, 4401), "Dev4401");
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 5u) << "not seeded again";
    TQmfRef<TDpiCltn<DpiGroupList>> MembersP;
    ASSERT_EQ(ClientP->GetGroupDeviceList(6001, &MembersP), 0u);
    EXPECT_EQ(MembersP->CurRowCnt(), 1u);
    EXPECT_EQ(ModeOf(Path), 0600u);
}

TEST(DpiServiceOperations, OperationsOfOneShapeTakeTheTableOfTheirRecordOrName)
{
    struct Case
    {
        uint32_t ID;
        SimDpiAction Action;
        const char* TableP;
    };
    // The operations of each shape take their table from their record or their name.
    const Case Cases[] = {
        {19, SimDpiAction::GetOne, "device"},
        {9, SimDpiAction::List, "hix"},
        {18, SimDpiAction::Keys, "hix"},
        {73, SimDpiAction::Keys, "enc_key"},
        {103, SimDpiAction::Count, "grp"},
        {86, SimDpiAction::Add, "group_list"},
        {124, SimDpiAction::Put, "group_custom_rsps"},
        {132, SimDpiAction::Del, "alarm_relay_dev"},
        {31, SimDpiAction::Del, "alias"},
        {87, SimDpiAction::DelMember, "group_list"},
        {48, SimDpiAction::List, "service_plan"},
        {98, SimDpiAction::PrevForAcct, "device"},
    };
    for (const Case& C : Cases) {
        const SimDpiOperation* OpP = SimDpiOperationOf(C.ID);
        ASSERT_NE(OpP, nullptr) << C.ID;
        EXPECT_EQ(OpP->Action, C.Action) << OpP->NameP;
        EXPECT_STREQ(OpP->TableP->NameP, C.TableP) << OpP->NameP;
    }
    EXPECT_EQ(SimDpiOperationOf(0x4000), nullptr) << "the answer is no operation";
}

} // namespace
