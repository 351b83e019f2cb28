// The provisioning service's database file: owner only, kept across a restart, made with the
// example population once.
#include "DpiSimFixture.h"
#include "dpi/interface/DpiTestData.h"
#include "qmsim/services/dpi/CSimDpiService.h"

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

} // namespace
