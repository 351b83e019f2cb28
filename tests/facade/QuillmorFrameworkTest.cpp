// The public framework start and stop.
#include "Tavrin/QuillmorFramework.h"
#include "Qmf/CQmfActor.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "support/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Tavrin::QuillmorDotNet::QuillmorFramework;

TEST(QuillmorFramework, StartsOnceStopsAfterQueuedWorkAndStartsAgain)
{
    EXPECT_EQ(QuillmorFramework::GetCompatibilityNumber(), 2);
    EXPECT_EQ(QuillmorFramework::ClientCount(), 0);
    const uint32_t Actors = CQmfActor::InstanceCount();

    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    CTriTask* TaskP = Tri_TaskP();
    ASSERT_NE(TaskP, nullptr);
    EXPECT_EQ(QuillmorFramework::StartFramework(), 0);
    EXPECT_EQ(Tri_TaskP(), TaskP);
    EXPECT_EQ(CQmfActor::InstanceCount(), Actors + 1);
    EXPECT_EQ(TaskP->MaxClients(), 5u);
    EXPECT_EQ(TaskP->MaxServers(), 5u);

    TaskP->ClientInc(nullptr);
    EXPECT_EQ(QuillmorFramework::ClientCount(), 1);
    TaskP->ClientDec(nullptr);

    std::atomic<bool> Release{false};
    std::atomic<int> Ran{0};
    TaskP->Qi(new CFnCmd([&] {
        while (!Release)
            std::this_thread::yield();
    }));
    for (int i = 0; i < 2; ++i)
        TaskP->Qi(new CFnCmd([&] { ++Ran; }));
    Release = true;
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    EXPECT_EQ(Ran, 2);
    EXPECT_EQ(Tri_TaskP(), nullptr);
    EXPECT_EQ(CQmfActor::InstanceCount(), Actors);

    // A stopped framework starts again with a new task.
    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    EXPECT_NE(Tri_TaskP(), nullptr);
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
}

} // namespace
