// The example program sqi-report against the simulator: the files, hours and tallies of the
// messages sent, and the exit code without any statistics.
#ifdef SQI_REPORT_PATH

#include "SqiSimFixture.h"

#include "support/tools/ChildProcess.h"
#include "support/tools/SimMessenger.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using SqiReportExample = SqiSim::SqiSimTest;

TEST_F(SqiReportExample, ReportsTheLastHourOfTheMessagesSent)
{
    // The password reaches the program through its environment; the arguments carry just the
    // address and the user.
    const ChildSetup Setup{{{"QUILLMOR_PASSWORD", OpsPw}}, {}, m_Dir.Path(), {}};
    {
        // Has to run before any message is sent. Having nothing to report is exit code 1, with its
        // line on standard output.
        CChildProcess Empty(SQI_REPORT_PATH, {m_HostP->Address(), "ops"}, Setup);
        EXPECT_EQ(Empty.Wait(), 1) << Empty.Err();
        EXPECT_EQ(Empty.Out(), "no statistics\n");
    }
    {
        QmTest::CSimMessenger Messenger(m_HostP->Address(), LoginPort, "ops", OpsPw);
        EXPECT_NE(Messenger.Send(1001, "hello"), 0u);
        EXPECT_NE(Messenger.Send(1001, "again"), 0u);
        // A message without text counts as a tone, and device 1002 belongs to subzone 0, hence
        // page 0; the two texts to 1001 count on page 1.
        EXPECT_NE(Messenger.Send(1002, ""), 0u);
    }
    CChildProcess Example(SQI_REPORT_PATH, {m_HostP->Address(), "ops"}, Setup);
    ASSERT_EQ(Example.Wait(), 0) << Example.Err();
    // The whole output must match. The week and the hours depend on the clock and stay open, and
    // since a dot does not match a line end, each ".*" covers the rest of its own line only.
    EXPECT_TRUE(std::regex_match(Example.Out(), std::regex("file week[0-9]{8}\n"
                                                           "hours [0-9]+:[0-9]+ to [0-9]+:[0-9]+\n"
                                                           "page 0: FcMsgTone 1.*\n"
                                                           "page 1: FcMsgAlpha 2.*\n")))
        << Example.Out();
}

} // namespace

#endif
