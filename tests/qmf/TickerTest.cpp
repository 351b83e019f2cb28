// The ticker: alignment on whole multiples of the interval, tick numbers, delivery to every
// handler on its own actor, and removal.
#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfTickHandler.h"
#include "Qmf/CQmfTicker.h"
#include "support/ActorTestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The first two fields are the input and the last two the expected tick. Number is TimeMs divided
// by IntervalMs, as in 12750 / 250 = 51.
struct FirstTickCase
{
    uint64_t NowMs;
    uint32_t IntervalMs;
    uint64_t TimeMs;
    uint32_t Number;
};

// GoogleTest finds this function by the argument's type and uses it to describe a failing case
// instead of dumping its bytes.
void PrintTo(const FirstTickCase& C, std::ostream* OsP)
{
    *OsP << C.NowMs << " ms every " << C.IntervalMs << " ms";
}

class TickerFirst : public ::testing::TestWithParam<FirstTickCase>
{
};

// First is static, so the arithmetic is tested without a thread. The tick lies strictly after the
// given time: at exactly 13000 with an interval of 1000 it is 14000, not 13000.
TEST_P(TickerFirst, FallsOnTheNextWholeMultipleOfTheInterval)
{
    const FirstTickCase& C = GetParam();
    const CQmfTicker::FirstTick Tick = CQmfTicker::First(C.NowMs, C.IntervalMs);
    EXPECT_EQ(Tick.TimeMs, C.TimeMs);
    EXPECT_EQ(Tick.Number, C.Number);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickerFirst,
    ::testing::Values(FirstTickCase{12700, 1000, 13000, 13}, FirstTickCase{13000, 1000, 14000, 14},
                      FirstTickCase{12999, 1000, 13000, 13}, FirstTickCase{12700, 250, 12750, 51},
                      FirstTickCase{5, 10, 10, 1},
                      FirstTickCase{1700000000123, 1000, 1700000001000, 1700000001}));

// Records each tick with the clock reading at its delivery, on the handler's actor thread.
class CTickRecorder : public CQmfTickHandler
{
public:
    CTickRecorder(CQmfActor1* ActorP, CQmfTime* ClockP) : CQmfTickHandler(ActorP), m_ClockP(ClockP)
    {
    }
    // Runs on the actor's thread while the test thread reads, so both lists change under one lock
    // and stay equally long.
    void _Tick(uint32_t Time) override
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Ticks.push_back(Time);
        m_At.push_back(m_ClockP->CurrentTime().get_msec());
        // Once a tick has come on a wrong thread the flag stays false.
        m_OnActor = m_OnActor && ActorP()->InMyThread();
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Ticks.size();
    }
    // Returns a copy, so the caller can compare it while more ticks arrive.
    std::vector<uint32_t> Ticks()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Ticks;
    }
    std::vector<uint64_t> At()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_At;
    }
    // Read without the lock. A test looks at it after Count() has shown the expected ticks, and
    // _Tick sets it under the same lock that guards the count.
    bool m_OnActor = true;

private:
    CQmfTime* m_ClockP;
    std::mutex m_Mutex;
    std::vector<uint32_t> m_Ticks;
    std::vector<uint64_t> m_At;
};

// Linux lists each thread of the process as a directory whose comm file holds the thread's name. A
// thread that ends during the walk merely fails to open and counts as no match.
bool HasThreadNamed(const std::string& Name)
{
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream Comm(Entry.path() / "comm");
        std::string Line;
        if (std::getline(Comm, Line) && Line == Name) return true;
    }
    return false;
}

// The ticks delivered once every command already posted to the actor has run.
size_t RunOnActorCount(CQmfActor1& Actor, CTickRecorder& Rec)
{
    // The actor runs its commands in order, so once this marker has run, ticks posted before it
    // have run too. Done is captured by reference and has to outlive the command.
    std::atomic<bool> Done{false};
    Actor.Qi(new CFnCmd([&] { Done = true; }));
    EXPECT_TRUE(WaitFor([&] { return Done.load(); }));
    return Rec.Count();
}

struct TickerTest : ::testing::Test
{
    // As a fixture member it is built before the test body starts and destroyed after the body's
    // actors and tickers are gone.
    AceScope Ace;
};

TEST_F(TickerTest, TicksFallOnWholeSecondsOfAClockStartedAt12Point7)
{
    CQmfManualTime Clock(ACE_Time_Value(12, 700000));
    CQmfActor1 Actor("TickActor");
    ASSERT_EQ(Actor.Startup(), 0u);
    CTickRecorder Rec(&Actor, &Clock);
    // Declared after the actor and the recorder, so it is destroyed before the objects it uses.
    CQmfTicker Ticker(&Clock, QmfCreateMallocPool(0, false, "ticks"), 1000, "Test");
    Ticker.AddTask(&Rec);
    // The clock may move only when the thread has worked out its first tick and is waiting. If it
    // moved earlier, the thread could start from a later reading and skip 13.
    ASSERT_TRUE(WaitFor([&] { return Ticker.IntervalCnt() == 13 && Ticker.Waiting(); }));
    EXPECT_EQ(Rec.Count(), 0u);

    Clock.AdvanceTo(ACE_Time_Value(12, 999000));
    Clock.AdvanceTo(ACE_Time_Value(13));
    // Waiting for the delivery before the clock moves on keeps the recorded time at 13000;
    // otherwise the recorder could already read 14000.
    ASSERT_TRUE(WaitFor([&] { return Rec.Count() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return Ticker.IntervalCnt() == 14 && Ticker.Waiting(); }));
    Clock.AdvanceTo(ACE_Time_Value(14));
    ASSERT_TRUE(WaitFor([&] { return Rec.Count() == 2; }));
    EXPECT_EQ(Rec.Ticks(), (std::vector<uint32_t>{13, 14}));
    EXPECT_EQ(Rec.At(), (std::vector<uint64_t>{13000, 14000}));
    EXPECT_TRUE(Rec.m_OnActor);
}

TEST_F(TickerTest, EveryHandlerGetsEveryTickInOrderUntilRemoved)
{
    CQmfManualTime Clock(ACE_Time_Value(100));
    CQmfActor1 ActorA("TickA"), ActorB("TickB");
    ASSERT_EQ(ActorA.Startup(), 0u);
    ASSERT_EQ(ActorB.Startup(), 0u);
    CTickRecorder RecA(&ActorA, &Clock), RecB(&ActorB, &Clock);
    CQmfTicker Ticker(&Clock, TQmfRef<CQmfPool>(), 100, "Two");
    Ticker.AddTask(&RecA);
    Ticker.AddTask(&RecB);
    // 100 s is tick 1000 at 100 ms, and the first tick is strictly later, hence 1001.
    ASSERT_TRUE(WaitFor([&] { return Ticker.IntervalCnt() == 1001; }));
    // A jump over several intervals still delivers each tick number once.
    Clock.AdvanceTo(ACE_Time_Value(100, 500000));
    ASSERT_TRUE(WaitFor([&] { return RecA.Count() == 5 && RecB.Count() == 5; }));
    // The result tells whether the handler was still registered, so removing it again gives false.
    EXPECT_TRUE(Ticker.RemTask(&RecB));
    EXPECT_FALSE(Ticker.RemTask(&RecB));
    Clock.AdvanceTo(ACE_Time_Value(100, 700000));
    // Once A has ticks 1006 and 1007, the ticker has worked past the removal, and B must still
    // hold its first five.
    ASSERT_TRUE(WaitFor([&] { return RecA.Count() == 7; }));
    const std::vector<uint32_t> Five{1001, 1002, 1003, 1004, 1005};
    EXPECT_EQ(RecB.Ticks(), Five);
    std::vector<uint32_t> Seven = Five;
    Seven.push_back(1006);
    Seven.push_back(1007);
    EXPECT_EQ(RecA.Ticks(), Seven);
    EXPECT_TRUE(RecA.m_OnActor && RecB.m_OnActor);
}

TEST_F(TickerTest, TicksForAnActorThatIsNotRunningAreDropped)
{
    CQmfManualTime Clock(ACE_Time_Value(10));
    // Startup is not called on this actor, so it has no thread to run a tick.
    CQmfActor1 Stopped("Idle");
    CTickRecorder Rec(&Stopped, &Clock);
    auto PoolP = QmfCreateMallocPool(0, false, "dropped");
    CQmfTicker Ticker(&Clock, PoolP, 1000, "Drop");
    Ticker.AddTask(&Rec);
    ASSERT_TRUE(WaitFor([&] { return Ticker.IntervalCnt() == 11 && Ticker.Waiting(); }));
    Clock.AdvanceTo(ACE_Time_Value(13));
    // A next tick of 14 means that 11, 12 and 13 have been dealt with, which accounts for the
    // three commands counted below.
    ASSERT_TRUE(WaitFor([&] { return Ticker.IntervalCnt() == 14; }));
    EXPECT_EQ(Rec.Count(), 0u);
    // Every tick command made went back to the pool.
    CQmfPool::DataSet Stats{};
    ASSERT_TRUE(PoolP->StatusP()->Get(&Stats, 100));
    EXPECT_EQ(Stats.Mallocs, 3u);
    EXPECT_EQ(Stats.Frees, 3u);
}

// A stop asked for wakes the thread from its wait on the clock and ends it without anyone
// waiting; no tick comes after it, and Shutdown then only collects the thread.
TEST_F(TickerTest, AStopAskedForEndsTheThreadWhileNobodyWaits)
{
    CQmfManualTime Clock(ACE_Time_Value(50));
    CQmfActor1 Actor("SoonActor");
    ASSERT_EQ(Actor.Startup(), 0u);
    CTickRecorder Rec(&Actor, &Clock);
    CQmfTicker Ticker(&Clock, TQmfRef<CQmfPool>(), 1000, "Soon");
    Ticker.AddTask(&Rec);
    // The manual clock stands still from here on, so only the stop can wake the thread.
    ASSERT_TRUE(WaitFor([&] { return Ticker.Waiting(); }));
    // Without this check, the later absence of the name would prove nothing.
    ASSERT_TRUE(HasThreadNamed("Ticker"));
    Ticker.StopSoon();
    EXPECT_TRUE(WaitFor([&] { return !HasThreadNamed("Ticker"); }));
    // A thread still running would deliver ticks 51 to 60 here.
    Clock.AdvanceTo(ACE_Time_Value(60));
    EXPECT_EQ(RunOnActorCount(Actor, Rec), 0u);
    Ticker.Shutdown();
    EXPECT_EQ(Rec.Count(), 0u);
}

TEST_F(TickerTest, AnOwnClockFollowsTheSystemClock)
{
    CQmfActor1 Actor("Own");
    ASSERT_EQ(Actor.Startup(), 0u);
    const time_t Before = time(nullptr);
    // With a null clock the ticker supplies its own, which TimeP() hands out. The recorder needs
    // that clock and so is declared later and destroyed first; Shutdown has to end the ticks
    // before that.
    CQmfTicker Ticker(nullptr, TQmfRef<CQmfPool>(), 20, nullptr);
    EXPECT_STREQ(Ticker.NameP(), "Unnamed");
    CTickRecorder Rec(&Actor, Ticker.TimeP());
    Ticker.AddTask(&Rec);
    ASSERT_TRUE(WaitFor([&] { return Rec.Count() >= 3; }));
    const std::vector<uint32_t> Ticks = Rec.Ticks();
    for (size_t i = 1; i < Ticks.size(); ++i)
        EXPECT_EQ(Ticks[i], Ticks[i - 1] + 1);
    // Tick numbers count 20 ms intervals of the clock (modulo 2^32), and none comes early.
    const std::vector<uint64_t> At = Rec.At();
    // The subtraction is unsigned: a tick one interval early would give 4294967295 and fail, while
    // up to 50 intervals, or 1 s, of lateness passes.
    EXPECT_LE(uint32_t(At[0] / 20) - Ticks[0], 50u);
    EXPECT_LE(std::abs(Ticker.TimeP()->CurrentTime().sec() - Before), 5);
    EXPECT_TRUE(HasThreadNamed("Ticker"));
    Ticker.Shutdown();
    EXPECT_EQ(Ticker.thr_count(), 0u);
    // Once stopped nothing more is posted.
    const size_t Count = RunOnActorCount(Actor, Rec);
    // A repeated Shutdown must do no harm, and the count must stay as it was.
    Ticker.Shutdown();
    EXPECT_EQ(RunOnActorCount(Actor, Rec), Count);
}

} // namespace
