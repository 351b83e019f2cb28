// Tick-indexed timers: firing order, rescheduling and cancelling from callbacks, and the
// tick-driven actor that advances them.
#include "Qmf/CQmfActorMit.h"
#include "Qmf/CQmfMitMMap.h"
#include "support/ActorTestSupport.h"
#include "support/QmfAssertDeath.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Appends "<name>@<tick>" on timeout and "<name>:cancel" on cancel to a shared log.
class CLogTimer : public CQmfMitMMapHandler
{
public:
    // The log is borrowed and must outlive the timer's time in a map, since destroying the map
    // still calls HandleCancel.
    CLogTimer(std::string Name, std::vector<std::string>* LogP)
        : m_Name(std::move(Name)), m_LogP(LogP)
    {
    }
    void HandleTimeout(uint32_t IntervalNum) override
    {
        // Writes down the tick it is handed, which is the one given to Advance and not the one the
        // timer was scheduled for. The entry is added before the callback runs, so whatever the
        // callback causes appears after it.
        m_LogP->push_back(m_Name + "@" + std::to_string(IntervalNum));
        if (m_OnTimeout) m_OnTimeout();
    }
    void HandleCancel() override { m_LogP->push_back(m_Name + ":cancel"); }
    const std::string& Name() const { return m_Name; }

    // Runs inside Advance and may change the map; when left empty, a timeout is only logged.
    std::function<void()> m_OnTimeout;

private:
    std::string m_Name;
    std::vector<std::string>* m_LogP;
};

using Log = std::vector<std::string>;

TEST(CQmfMitMMap, FiresDueHandlersByTickThenSchedulingOrder)
{
    Log L;
    CQmfMitMMap Map;
    CLogTimer A("a", &L), B("b", &L), C("c", &L);
    ASSERT_TRUE(Map.ScheduleTimer(&A, 10));
    ASSERT_TRUE(Map.ScheduleTimer(&B, 10));
    ASSERT_TRUE(Map.ScheduleTimer(&C, 9));
    EXPECT_EQ(Map.ScheduleCount(), 3u);
    // The earliest handler is due at 9, so advancing to 8 must leave all three in place.
    Map.Advance(8);
    EXPECT_TRUE(L.empty());
    Map.Advance(10);
    // c comes first although it was scheduled last, because 9 is before 10. a and b share a tick
    // and keep their scheduling order.
    EXPECT_EQ(L, (Log{"c@10", "a@10", "b@10"}));
    EXPECT_EQ(Map.ScheduleCount(), 0u);
    EXPECT_FALSE(A.IsScheduled());
}

TEST(CQmfMitMMap, SchedulingAScheduledHandlerKeepsTheFirstSchedule)
{
    Log L;
    CQmfMitMMap Map, Other;
    CLogTimer A("a", &L);
    ASSERT_TRUE(Map.ScheduleTimer(&A, 5));
    EXPECT_FALSE(Map.ScheduleTimer(&A, 3));
    // A handler sits in one map at a time, so a second map refuses it as well.
    EXPECT_FALSE(Other.ScheduleTimer(&A, 3));
    // Tick 4 lies past the refused tick 3 and before the accepted tick 5, so an empty log shows
    // that neither refused call had an effect.
    Map.Advance(4);
    Other.Advance(4);
    EXPECT_TRUE(L.empty());
    Map.Advance(5);
    EXPECT_EQ(L, (Log{"a@5"}));
}

TEST(CQmfMitMMap, CallbacksMayRescheduleAndCancelDuringAdvance)
{
    Log L;
    CQmfMitMMap Map;
    CLogTimer A("a", &L), B("b", &L), C("c", &L), D("d", &L);
    int Repeats = 0;
    // Rescheduled at the current tick, it fires again in the same pass; later ticks wait.
    A.m_OnTimeout = [&] {
        // The first two callbacks ask for tick 7 again and the third for tick 8. This gives three
        // entries a@7 from a single Advance(7) and leaves a scheduled.
        if (++Repeats < 3)
            Map.ScheduleTimer(&A, 7);
        else
            Map.ScheduleTimer(&A, 8);
    };
    // Firing first, b cancels c (due at the same tick) and schedules d earlier than itself.
    B.m_OnTimeout = [&] {
        // The cancel callback runs within CancelTimer, so c:cancel directly follows b@7, and c no
        // longer fires although it was due.
        EXPECT_TRUE(C.CancelTimer());
        // Tick 2 is already past, so d fires in the running pass, ahead of a at 7. Advance
        // therefore has to look for the earliest entry again after each callback.
        Map.ScheduleTimer(&D, 2);
    };
    Map.ScheduleTimer(&B, 6);
    Map.ScheduleTimer(&C, 6);
    Map.ScheduleTimer(&A, 7);
    Map.Advance(7);
    EXPECT_EQ(L, (Log{"b@7", "c:cancel", "d@7", "a@7", "a@7", "a@7"}));
    EXPECT_TRUE(A.IsScheduled());
    // c is no longer scheduled, so cancelling it again reports false.
    EXPECT_FALSE(C.CancelTimer());
}

TEST(CQmfMitMMap, CancellationDestructionAndCancelAll)
{
    Log L;
    auto MapP = std::make_unique<CQmfMitMMap>();
    CLogTimer A("a", &L), B("b", &L);
    {
        // Leaves scope while still scheduled. Its destructor must take it out of the map, which
        // would otherwise keep a dangling pointer.
        CLogTimer Gone("gone", &L);
        MapP->ScheduleTimer(&Gone, 1);
    }
    // A destroyed handler leaves without a callback.
    EXPECT_EQ(MapP->ScheduleCount(), 0u);
    MapP->ScheduleTimer(&A, 1);
    MapP->ScheduleTimer(&B, 2);
    EXPECT_TRUE(B.CancelTimer());
    EXPECT_FALSE(B.IsScheduled());
    MapP->ScheduleTimer(&B, 3);
    // Destroying the map cancels what is left, a at tick 1 and b at tick 3. The first b:cancel in
    // the log comes from the explicit CancelTimer above.
    MapP.reset();
    EXPECT_EQ(L, (Log{"b:cancel", "a:cancel", "b:cancel"}));
    // The handlers outlive the map here, so they must have been detached from it before their own
    // destructors run.
    EXPECT_FALSE(A.IsScheduled());
    EXPECT_FALSE(B.IsScheduled());
}

// Many handlers over few ticks, scheduled, cancelled and destroyed in a scrambled order: they
// fire exactly in the order of a plain ordered multimap of (tick, scheduling order).
TEST(CQmfMitMMap, ManyHandlersFireInTickThenSchedulingOrder)
{
    constexpr int Count = 500;
    Log L;
    CQmfMitMMap Map;
    std::vector<std::unique_ptr<CLogTimer>> Timers;
    std::multimap<uint32_t, std::string> Expected;
    // A fixed seed gives the same ticks on every run, so a failure can be repeated.
    std::mt19937 Gen(17);
    for (int i = 0; i < Count; ++i) {
        Timers.push_back(std::make_unique<CLogTimer>(std::to_string(i), &L));
        const uint32_t Tick = Gen() % 40;
        ASSERT_TRUE(Map.ScheduleTimer(Timers.back().get(), Tick));
        // A multimap puts an entry behind those with an equal key, which is exactly the scheduling
        // order the map must keep within a tick.
        Expected.emplace(Tick, Timers.back()->Name());
    }
    for (int i = 0; i < Count; i += 7) {
        // Looked up by name, since many handlers share a tick and the key alone would not pick out
        // the right one.
        Expected.erase(std::find_if(Expected.begin(), Expected.end(), [&](const auto& E) {
            return E.second == Timers[size_t(i)]->Name();
        }));
        // Both ways of leaving the map get used: index 7 is cancelled, index 14 destroyed.
        if (i % 2)
            EXPECT_TRUE(Timers[size_t(i)]->CancelTimer());
        else
            Timers[size_t(i)].reset();
    }
    // Drops the cancel entries written just above, so the log holds only timeouts from here on.
    L.clear();
    EXPECT_EQ(Map.ScheduleCount(), Expected.size());
    Log Want;
    // Steps of three make one Advance cover several ticks: Advance(3) fires those due at 1, 2 and
    // 3, in that order, and each one logs @3.
    for (uint32_t Tick = 0; Tick < 40; Tick += 3) {
        Map.Advance(Tick);
        for (auto It = Expected.begin(); It != Expected.end() && It->first <= Tick;) {
            Want.push_back(It->second + "@" + std::to_string(Tick));
            It = Expected.erase(It);
        }
    }
    Map.Advance(40);
    for (const auto& [Tick, Name] : Expected)
        Want.push_back(Name + "@40");
    EXPECT_EQ(L, Want);
    EXPECT_EQ(Map.ScheduleCount(), 0u);
}

class CMitProbe : public CQmfActorMit
{
public:
    CMitProbe() : CQmfActorMit("Mit") {}
    // Shutdown is called here because m_Log and the Tick override still exist in this destructor;
    // by the time the base destructor runs they are gone.
    ~CMitProbe() override { Shutdown(true); }
    void Tick(uint32_t Time) override { m_Log.push_back("tick@" + std::to_string(Time)); }
    Log m_Log;
};

TEST(CQmfActorMit, ATickAdvancesTheTimersBeforeTick)
{
    AceScope Ace;
    CMitProbe Actor;
    ASSERT_EQ(Actor.Startup(), 0u);
    CLogTimer T("t", &Actor.m_Log);
    // Stays -1 until the command has run, then becomes 1 for scheduled or 0 for refused.
    std::atomic<int> Scheduled{-1};
    // ScheduleMit may only be called on the actor's own thread, so it is posted as a command. It
    // goes in ahead of the ticks so that the timer is in place before tick 41.
    Actor.Qi(new CFnCmd([&] { Scheduled = Actor.ScheduleMit(&T, 41) ? 1 : 0; }));
    // Ticks arrive as commands, as the ticker posts them.
    for (uint32_t Tick : {40u, 41u, 42u})
        Actor.Qi(new CQmfTickerTick(&Actor, Tick));
    std::atomic<bool> Done{false};
    // Queued last, so once Done is seen the earlier commands have been handled and the log can be
    // read from this thread.
    Actor.Qi(new CFnCmd([&] { Done = true; }));
    ASSERT_TRUE(WaitFor([&] { return Done.load(); }));
    EXPECT_EQ(Scheduled, 1);
    EXPECT_EQ(Actor.m_Log, (Log{"tick@40", "t@41", "tick@41", "tick@42"}));
}

TEST(CQmfActorMitDeathTest, SchedulingFromAnotherThreadIsAFault)
{
    AceScope Ace;
    CMitProbe Actor;
    ASSERT_EQ(Actor.Startup(), 0u);
    Log L;
    CLogTimer T("t", &L);
    // The test's thread is not the actor's, so the thread check must fail. The text is a regular
    // expression, hence the escaped parentheses.
    EXPECT_QMF_ASSERT(Actor.ScheduleMit(&T, 1), "InMyThread\\(\\)");
}

} // namespace
