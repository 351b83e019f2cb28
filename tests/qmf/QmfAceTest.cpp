// The counted ACE start, thread priorities and the live-actor count.
#include "Qmf/QmfAce.h"
#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfThreadPriority.h"

#include <ace/Sched_Params.h>
#include <gtest/gtest.h>

namespace {

// Checks the nesting count behind QmfStartAce and QmfStopAce, the mapping from steps to scheduler
// priorities, and the count of live actors. Starts and stops must pair up within each test,
// because the count is shared by the whole process.
TEST(QmfStartAce, OnlyTheOutermostStartAndStopAct)
{
    EXPECT_TRUE(QmfStartAce(4194304, 131072, true));
    EXPECT_FALSE(QmfStartAce(0, 0, false));
    EXPECT_FALSE(QmfStopAce());
    EXPECT_TRUE(QmfStopAce());
    // An unmatched stop does not drive the count below zero.
    EXPECT_FALSE(QmfStopAce());
    // Returns true again only if the extra stop left the count at zero.
    EXPECT_TRUE(QmfStartAce(0, 0, false));
    EXPECT_TRUE(QmfStopAce());
}

TEST(CQmfThreadPriority, StepsFromEitherEndOfTheLadder)
{
    const int Max = ACE_Sched_Params::priority_max(ACE_SCHED_FIFO);
    const int Min = ACE_Sched_Params::priority_min(ACE_SCHED_FIFO);
    // Steps of up to 15 from either end must stay inside the range.
    ASSERT_GT(Max - Min, 15);
    EXPECT_EQ(CQmfThreadPriority::FromHighest(ACE_SCHED_FIFO, 0), Max);
    EXPECT_EQ(CQmfThreadPriority::FromHighest(ACE_SCHED_FIFO, 4), Max - 4);
    EXPECT_EQ(CQmfThreadPriority::FromHighest(ACE_SCHED_FIFO, 15), Max - 15);
    EXPECT_EQ(CQmfThreadPriority::FromLowest(ACE_SCHED_FIFO, 0), Min);
    EXPECT_EQ(CQmfThreadPriority::FromLowest(ACE_SCHED_FIFO, 3), Min + 3);
}

TEST(CQmfActor, InstanceCountFollowsLiveActorsAndNamesAreCut)
{
    QmfStartAce(0, 0, false);
    // Compared as a difference, so actors alive elsewhere do not matter.
    const uint32_t Before = CQmfActor::InstanceCount();
    {
        CQmfActor1 A("A name much longer than thirty-one characters");
        EXPECT_EQ(CQmfActor::InstanceCount(), Before + 1);
        // 31 characters remain.
        EXPECT_STREQ(A.NameP(), "A name much longer than thirty-");
    }
    EXPECT_EQ(CQmfActor::InstanceCount(), Before);
    QmfStopAce();
}

} // namespace
