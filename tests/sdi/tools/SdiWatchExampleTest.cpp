// The example program sdi-watch against the simulator: it prints the messages page as it
// stands, then the field a message sent changes, and ends after its count of updates.
#ifdef SDI_WATCH_PATH

#include "SdiSimFixture.h"

#include "support/tools/ChildProcess.h"

#include <gtest/gtest.h>

using namespace SdiSim;

namespace {

TEST_F(SdiSimTest, TheWatchExamplePrintsAPageAsAMessageChangesIt)
{
    // Seven fields as the page stands, then the count of messages accepted.
    CChildProcess Example(SDI_WATCH_PATH, {"-n", "8", m_HostP->Address(), "ops", "messages"},
                          ChildSetup{{{"QUILLMOR_PASSWORD", OpsPw}}, {}, m_Dir.Path(), {}});
    ASSERT_TRUE(Example.WaitForLine("messages field 7 = 0")) << Example.Out() << Example.Err();
    auto MessengerP = Messenger();
    EXPECT_NE(MessengerP->Send(1001, "hello"), 0u);
    ASSERT_EQ(Example.Wait(), 0) << Example.Out() << Example.Err();
    EXPECT_EQ(Example.Out().substr(0, 26), "watching messages (page 3)");
    EXPECT_NE(Example.Out().find("messages field 1 = 1\n"), std::string::npos) << Example.Out();
}

} // namespace

#endif
