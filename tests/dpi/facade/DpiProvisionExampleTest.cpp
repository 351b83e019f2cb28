// The example program dpi-provision against the server kit, which keeps what the program adds:
// the account and the device go out, and the device read back is printed.
#ifdef DPI_PROVISION_PATH

#include "Qmf/QmfResultCodes.h"
#include "dpi/support/DpiFacadeFixture.h"
#include "support/ExampleRun.h"

#include <gtest/gtest.h>

using namespace DpiFacadeTest;

namespace {

TEST_F(DpiFacade, TheProvisionExampleAddsAnAccountAndADeviceAndReadsTheDeviceBack)
{
    CRowStore Store;
    Answer(Store.Answer());
    const QmTest::ExampleRun R =
        QmTest::RunExample(DPI_PROVISION_PATH, "-m Core -w 20 " + m_Address + " ops 100 7 Smith");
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
    const QmTest::ExampleRun R =
        QmTest::RunExample(DPI_PROVISION_PATH, "-w 20 " + m_Address + " ops 100 7 Smith");
    EXPECT_EQ(R.ExitCode, 1) << R.Output;
    EXPECT_EQ(R.Output, "refused: Operation failed with code 0x41000503 (RowExists).\n");
}

} // namespace

#endif
