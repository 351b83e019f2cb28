// The wait events of synchronous callers: a signal wakes its waiter whether it comes before the
// wait, while the waiter spins or once it sleeps, each signal is taken by one wait, and the pool
// hands its events out again.
#include "ZerER/CTriEventPool.h"
#include "Qmf/TQmfRef.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// How long the waits are expected to take: unknown, within the spin, too long to spin for.
class CTriWaitEventTest : public ::testing::TestWithParam<uint32_t>
{
};

// Signals come before, during and after the waits they end.
TEST_P(CTriWaitEventTest, EachSignalFromAnotherThreadEndsOneWait)
{
    constexpr int Rounds = 200;
    CTriWaitEvent Ping, Pong;
    std::atomic<int> Done{0};
    std::thread Waiter([&] {
        for (int i = 0; i < Rounds; ++i) {
            Ping.Wait(GetParam());
            Done = i + 1;
            Pong.Signal();
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        Ping.Signal();
        Pong.Wait(GetParam());
        EXPECT_EQ(Done.load(), i + 1);
    }
    Waiter.join();
    EXPECT_EQ(Done.load(), Rounds);
}

TEST_P(CTriWaitEventTest, AWaiterAsleepIsWoken)
{
    CTriWaitEvent Event;
    std::atomic<bool> Woken{false};
    std::thread Waiter([&] {
        Event.Wait(GetParam());
        Woken = true;
    });
    // However far the waiter got, one signal ends its wait.
    std::this_thread::yield();
    Event.Signal();
    EXPECT_TRUE(WaitFor([&] { return Woken.load(); }));
    Waiter.join();
}

INSTANTIATE_TEST_SUITE_P(Expect, CTriWaitEventTest,
                         ::testing::Values(0u, 20u, CTriWaitEvent::MaxSpinUsec,
                                           CTriWaitEvent::MaxSpinUsec + 1, 1000000u));

TEST(CTriEventPool, EventsComeBackForReuse)
{
    TQmfRef<CTriEventPool> PoolP(new CTriEventPool);
    EXPECT_EQ(PoolP->Idle(), 0u);
    CTriWaitEvent* AP = PoolP->Get();
    CTriWaitEvent* BP = PoolP->Get();
    EXPECT_NE(AP, BP);
    PoolP->Put(AP);
    PoolP->Put(BP);
    EXPECT_EQ(PoolP->Idle(), 2u);
    EXPECT_EQ(PoolP->Get(), BP);
    EXPECT_EQ(PoolP->Get(), AP);
    EXPECT_EQ(PoolP->Idle(), 0u);
    PoolP->Put(AP);
    PoolP->Put(BP);
}

} // namespace
