// The example program dpi-provision against the server kit, which keeps what the program adds:
// the account and the device go out, and the device read back is printed.
#ifdef DPI_PROVISION_PATH

#include "Qmf/QmfResultCodes.h"
#include "dpi/support/DpiFacadeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace DpiFacadeTest;

namespace {

struct ExampleRun
{
    std::string Output;
    int ExitCode = -1;
};

ExampleRun RunExample(const std::string& Arguments)
{
    const std::string Command =
        "QUILLMOR_PASSWORD=secret '" DPI_PROVISION_PATH "' " + Arguments + " 2>&1";
    ExampleRun R;
    FILE* PipeP = ::popen(Command.c_str(), "r");
    if (!PipeP) return R;
    char Buf[256];
    while (size_t N = std::fread(Buf, 1, sizeof Buf, PipeP))
        R.Output.append(Buf, N);
    const int Status = ::pclose(PipeP);
    R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return R;
}

TEST_F(DpiFacade, TheProvisionExampleAddsAnAccountAndADeviceAndReadsTheDeviceBack)
{
    CRowStore Store;
    Answer(Store.Answer());
    const ExampleRun R = RunExample("-m Core -w 20 " + m_Address + " ops 100 7 Smith");
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    EXPECT_EQ(R.Output, "device 7: Smith, account 100, serial SN7\ndone\n");
    const std::vector<QmTest::SeenRequest> Seen = Requests();
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0].Fields, "04 v0 oda[108]");
    EXPECT_EQ(Seen[1].Fields, "16 v0 oda[280]");
    EXPECT_EQ(Seen[2].Fields, "13 v7");
}

TEST_F(DpiFacade, TheProvisionExampleReportsARefusal)
{
    Answer(AnswerGeneral(QmfRc::RowExists));
    const ExampleRun R = RunExample("-w 20 " + m_Address + " ops 100 7 Smith");
    EXPECT_EQ(R.ExitCode, 1) << R.Output;
    EXPECT_EQ(R.Output, "refused: Operation failed with code 0x41000503 (RowExists).\n");
}

} // namespace

#endif
