// The hashed timer wheel: start, shared cells, late scheduling, order, cancelling, rescheduling
// and destruction while scheduled.
#include "Qmf/CQmfMitHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::pair<std::string, uint32_t>>;
// Marks a log entry as a cancellation. No test here schedules an interval this high, so it cannot
// be confused with a fired one.
constexpr uint32_t kCancelled = 0xFFFFFFFF;

// Handler that logs each callback and then runs an optional hook. The hooks let a test schedule,
// cancel or destroy handlers from inside a callback, while the wheel is in the middle of its work.
struct Timer : CQmfMitHashHandler
{
    Timer(std::string Name, Events& Log) : m_Name(std::move(Name)), m_Log(Log) {}
    void HandleTimeout(uint32_t IntervalNum) override
    {
        // The entry is written before the hook runs, because a hook may destroy this object and
        // m_Name with it. For the same reason nothing may touch a member after the hook returns.
        m_Log.emplace_back(m_Name, IntervalNum);
        if (m_OnTimeout) m_OnTimeout(IntervalNum);
    }
    void HandleCancel() override
    {
        m_Log.emplace_back(m_Name, kCancelled);
        if (m_OnCancel) m_OnCancel();
    }
    std::string m_Name;
    // One log is shared by the handlers of a test, so the order of callbacks across handlers can
    // be compared. It must outlive them.
    Events& m_Log;
    std::function<void(uint32_t)> m_OnTimeout;
    std::function<void()> m_OnCancel;
};

class MitHash : public testing::Test
{
protected:
    // Each handler has its own heap block, so the returned reference stays valid when m_Timers
    // grows.
    Timer& Make(const std::string& Name)
    {
        m_Timers.push_back(std::make_unique<Timer>(Name, m_Log));
        return *m_Timers.back();
    }
    // Empties the log as it returns it, so each check sees only the events since the previous
    // Take.
    Events Take() { return std::exchange(m_Log, {}); }

    // Declared first and therefore destroyed last: the wheel's destructor cancels handlers that
    // are still scheduled, and their HandleCancel appends here.
    Events m_Log;
    // Declared before the wheel so that the wheel goes first, as owners usually arrange it.
    std::vector<std::unique_ptr<Timer>> m_Timers;
    CQmfMitHash m_Wheel;
};

// Interval N fires when the wheel moves past N, not when it reaches it. The first Advance has no
// earlier interval to move from, so it fires nothing.
TEST_F(MitHash, FirstAdvanceOnlySetsTheCurrentInterval)
{
    Timer& Due = Make("due");
    Timer& Later = Make("later");
    Timer& Overdue = Make("overdue");
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Due, 1000));
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Later, 1005));
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Overdue, 500)); // nothing is late before the start
    EXPECT_FALSE(m_Wheel.IsStarted());

    m_Wheel.Advance(1000);
    EXPECT_TRUE(m_Wheel.IsStarted());
    EXPECT_EQ(m_Wheel.IntervalNum(), 1000u);
    EXPECT_TRUE(Take().empty());

    // A handler stored before the start and already overdue becomes due at the start interval
    // rather than waiting for a turn of the wheel that never comes.
    m_Wheel.Advance(1001);
    // The handler stored for 500 is reported with 1000, the interval in which it fired, and comes
    // ahead of the one stored for 1000 itself.
    EXPECT_EQ(Take(), (Events{{"overdue", 1000}, {"due", 1000}}));
    EXPECT_TRUE(Later.IsScheduled());
    m_Wheel.Advance(1005);
    // Advancing to 1005 completes the intervals up to 1004, so the handler for 1005 still waits.
    EXPECT_TRUE(Take().empty());
    m_Wheel.Advance(1006);
    EXPECT_EQ(Take(), (Events{{"later", 1005}}));
}

// Handlers whose intervals differ by a multiple of 256 sit in the same cell, so a scan has to
// compare the interval of each handler and leave those of a later turn in place.
TEST_F(MitHash, SharedCellFiresOnlyTheHandlerDueNow)
{
    m_Wheel.Advance(1000);
    Timer& Far = Make("far");
    Timer& Near = Make("near");
    // 1300 is 5 * 256 + 20 and 1044 is 4 * 256 + 20. If the hash changed, the two would no longer
    // share a cell and the test would prove nothing, hence the compile-time check.
    static_assert(CQmfMitHash::Hash(1300) == 20 && CQmfMitHash::Hash(1044) == 20);
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Far, 1300));
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Near, 1044));

    m_Wheel.Advance(1045);
    EXPECT_EQ(Take(), (Events{{"near", 1044}}));
    EXPECT_TRUE(Far.IsScheduled());
    EXPECT_FALSE(Near.IsScheduled());
    // From 1045 to 1301 is exactly one turn of 256 intervals, so cell 20 is visited once more, now
    // for 1300.
    m_Wheel.Advance(1301);
    EXPECT_EQ(Take(), (Events{{"far", 1300}}));
}

TEST_F(MitHash, OneAdvanceFiresIntervalsInOrderAndNewestFirstWithinOne)
{
    m_Wheel.Advance(1000);
    // Deliberately not in time order. 1257 is 1001 + 256, so "next-turn" shares the cell of the
    // "a" handlers but must survive the first pass over it.
    const std::pair<const char*, uint32_t> Schedule[] = {
        {"c", 1003}, {"a1", 1001}, {"b", 1002}, {"a2", 1001}, {"a3", 1001}, {"next-turn", 1257}};
    for (const auto& [Name, At] : Schedule)
        ASSERT_TRUE(m_Wheel.ScheduleTimer(&Make(Name), At));

    m_Wheel.Advance(1010);
    // Intervals come in ascending order. Within 1001 the handler scheduled last fires first, which
    // gives a3, a2, a1.
    EXPECT_EQ(Take(), (Events{{"a3", 1001}, {"a2", 1001}, {"a1", 1001}, {"b", 1002}, {"c", 1003}}));
    EXPECT_EQ(m_Wheel.IntervalNum(), 1010u);
    // Advancing to the interval already current completes nothing, so nothing fires.
    m_Wheel.Advance(1010);
    m_Wheel.Advance(900); // going back does nothing
    EXPECT_TRUE(Take().empty());
    m_Wheel.Advance(1258);
    EXPECT_EQ(Take(), (Events{{"next-turn", 1257}}));
}

TEST_F(MitHash, LateHandlerFiresAtOnceAndCurrentOneOnTheNextAdvance)
{
    m_Wheel.Advance(1000);
    Timer& Late = Make("late");
    // 990 is already past, so HandleTimeout runs inside ScheduleTimer and receives the current
    // interval 1000, not 990. The call still returns true although the handler is not left on the
    // wheel.
    EXPECT_TRUE(m_Wheel.ScheduleTimer(&Late, 990));
    EXPECT_EQ(Take(), (Events{{"late", 1000}}));
    EXPECT_FALSE(Late.IsScheduled());

    Timer& Now = Make("now");
    // An interval equal to the current one is not late: the handler is stored and waits until the
    // wheel moves past 1000.
    EXPECT_TRUE(m_Wheel.ScheduleTimer(&Now, 1000));
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Now.IsScheduled());
    EXPECT_EQ(Now.IntervalNum(), 1000u);
    m_Wheel.Advance(1001);
    EXPECT_EQ(Take(), (Events{{"now", 1000}}));
}

TEST_F(MitHash, ScheduleTwiceAndCancel)
{
    m_Wheel.Advance(1000);
    Timer& Quiet = Make("quiet");
    Timer& Loud = Make("loud");
    Timer& Kept = Make("kept");
    for (Timer* T : {&Quiet, &Loud, &Kept})
        ASSERT_TRUE(m_Wheel.ScheduleTimer(T, 1010));
    // A handler can be on the wheel only once. The second call is refused and leaves the first
    // interval, 1010, unchanged.
    EXPECT_FALSE(m_Wheel.ScheduleTimer(&Quiet, 1020));
    EXPECT_EQ(Quiet.IntervalNum(), 1010u);

    // The argument decides whether HandleCancel is called: "quiet" leaves the wheel without a log
    // entry, "loud" with one.
    EXPECT_TRUE(Quiet.CancelTimer(false));
    EXPECT_TRUE(Loud.CancelTimer(true));
    EXPECT_FALSE(Quiet.IsScheduled());
    // Nothing is scheduled any more, so the call returns false and makes no callback even though
    // it asks for one. The log below holds only "loud".
    EXPECT_FALSE(Quiet.CancelTimer(true));
    EXPECT_EQ(Take(), (Events{{"loud", kCancelled}}));

    m_Wheel.Advance(1011);
    EXPECT_EQ(Take(), (Events{{"kept", 1010}}));
    EXPECT_TRUE(m_Wheel.ScheduleTimer(&Quiet, 1020)); // a cancelled handler can be scheduled again
}

TEST_F(MitHash, HandlerReschedulesItselfFromHandleTimeout)
{
    m_Wheel.Advance(1000);
    Timer& Periodic = Make("periodic");
    // Scheduling succeeds here only because the wheel has already released the handler when
    // HandleTimeout runs; a handler still scheduled would be refused. The chain is 1001, 1004,
    // 1007, 1010.
    Periodic.m_OnTimeout = [&](uint32_t N) {
        EXPECT_TRUE(m_Wheel.ScheduleTimer(&Periodic, N + 3));
    };
    Timer& Again = Make("again"); // asks for the interval being fired, once
    bool Repeated = false;
    // The exchange yields false on the first call and true afterwards, so the handler asks for the
    // current interval once. Without the flag it would keep rescheduling into the interval being
    // fired.
    Again.m_OnTimeout = [&](uint32_t N) {
        if (!std::exchange(Repeated, true)) {
            EXPECT_TRUE(m_Wheel.ScheduleTimer(&Again, N));
        }
    };
    Timer& Turn = Make("turn"); // same cell, one turn later
    // 1002 + 256 = 1258 falls into the very cell being scanned. The new entry must not fire in
    // this pass, or the handler would run a whole turn early.
    Turn.m_OnTimeout = [&](uint32_t N) {
        if (N < 1300) {
            EXPECT_TRUE(m_Wheel.ScheduleTimer(&Turn, N + CQmfMitHash::CellCount));
        }
    };
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Periodic, 1001));
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Again, 1002));
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Turn, 1002));

    m_Wheel.Advance(1008);
    // "turn" precedes "again" because it was scheduled later. The repeated "again" still fires
    // within interval 1002, before the wheel goes on to 1004.
    EXPECT_EQ(Take(), (Events{{"periodic", 1001},
                              {"turn", 1002},
                              {"again", 1002},
                              {"again", 1002},
                              {"periodic", 1004},
                              {"periodic", 1007}}));
    EXPECT_TRUE(Periodic.IsScheduled());
    // Advancing to 1008 completes 1007, whose callback schedules 1010; that one is still pending.
    EXPECT_EQ(Periodic.IntervalNum(), 1010u);
    EXPECT_EQ(Turn.IntervalNum(), 1258u);
}

TEST_F(MitHash, HandlersCancelledOrDestroyedDuringAScanDoNotFire)
{
    m_Wheel.Advance(1000);
    Timer& First = Make("first");
    // Held by the test rather than by Make, so that a hook can destroy it during the scan.
    auto Victim = std::make_unique<Timer>("victim", m_Log);
    Timer& Cancelled = Make("cancelled");
    auto Self = std::make_unique<Timer>("self", m_Log);
    Timer& Last = Make("last");
    // Newest first: "last" destroys "victim", "self" cancels "cancelled" and destroys itself.
    for (Timer* T : {&First, Victim.get(), &Cancelled, Self.get(), &Last})
        ASSERT_TRUE(m_Wheel.ScheduleTimer(T, 1005));
    // "victim" is not the next handler in the cell but one further on, so the scan must cope with
    // a removal anywhere ahead of it.
    Last.m_OnTimeout = [&](uint32_t) { Victim.reset(); };
    // Removes the handler that would fire next and then the one that is running, so the scan can
    // rely on neither of them to find its way on.
    Self->m_OnTimeout = [&](uint32_t) {
        EXPECT_TRUE(Cancelled.CancelTimer(true));
        Self.reset(); // a handler may destroy itself from HandleTimeout
    };

    m_Wheel.Advance(1006);
    // "cancelled" appears through HandleCancel only, and "victim" not at all, since destruction
    // makes no callback. "first" shows that the rest of the cell was still reached.
    EXPECT_EQ(Take(),
              (Events{{"last", 1005}, {"self", 1005}, {"cancelled", kCancelled}, {"first", 1005}}));
}

TEST_F(MitHash, DestroyedHandlerLeavesItsCellIntact)
{
    m_Wheel.Advance(1000);
    Timer& A = Make("a");
    Timer& C = Make("c");
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&A, 1001));
    {
        // Scheduled between "a" and "c", so its destructor at the end of this block takes it out
        // of the middle of the cell.
        Timer B("b", m_Log);
        ASSERT_TRUE(m_Wheel.ScheduleTimer(&B, 1001));
        ASSERT_TRUE(m_Wheel.ScheduleTimer(&C, 1001));
    }
    EXPECT_TRUE(Take().empty()); // no callback on destruction
    m_Wheel.Advance(1002);
    EXPECT_EQ(Take(), (Events{{"c", 1001}, {"a", 1001}}));
}

TEST_F(MitHash, DestroyedWheelCancelsItsHandlersAndRefusesNewOnes)
{
    Timer& A = Make("a");
    Timer& B = Make("b");
    CQmfMitHash* WheelP = nullptr;
    // Starts as true, so the false expected below also proves that the hook ran.
    bool Accepted = true;
    // Asks the wheel for a new place while its destructor is cancelling. If this were accepted,
    // the handler would stay linked to a wheel that no longer exists.
    B.m_OnCancel = [&] { Accepted = WheelP->ScheduleTimer(&B, 2000); };
    {
        CQmfMitHash Wheel;
        WheelP = &Wheel;
        Wheel.Advance(1000);
        ASSERT_TRUE(Wheel.ScheduleTimer(&A, 1001));
        ASSERT_TRUE(Wheel.ScheduleTimer(&B, 1500));
    }
    EXPECT_FALSE(A.IsScheduled());
    EXPECT_FALSE(B.IsScheduled());
    EXPECT_FALSE(Accepted);
    Events Log = Take();
    // The two handlers sit in different cells, and the order in which the destructor visits them
    // is not part of what is tested.
    std::sort(Log.begin(), Log.end());
    EXPECT_EQ(Log, (Events{{"a", kCancelled}, {"b", kCancelled}}));
}

TEST_F(MitHash, SchedulingIsRefusedWhileCancellingAll)
{
    Timer& A = Make("a");
    bool Accepted = true;
    // Runs from inside CancelAll. Accepting the handler here would put it back on a wheel that is
    // being emptied.
    A.m_OnCancel = [&] { Accepted = m_Wheel.ScheduleTimer(&A, 10); };
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&A, 5));
    m_Wheel.CancelAll();
    EXPECT_FALSE(Accepted);
    EXPECT_FALSE(A.IsScheduled());
    EXPECT_TRUE(m_Wheel.ScheduleTimer(&A, 10));
}

TEST_F(MitHash, AdvanceFromHandleTimeoutIsAConsistencyFailure)
{
    m_Wheel.Advance(1000);
    Timer& Nested = Make("nested");
    // Moves the wheel while its own Advance is still scanning a cell, which the wheel refuses with
    // an assertion.
    Nested.m_OnTimeout = [&](uint32_t N) { m_Wheel.Advance(N + 5); };
    ASSERT_TRUE(m_Wheel.ScheduleTimer(&Nested, 1000));
    // The failure report goes to standard output; the death test reads standard error.
    EXPECT_DEATH(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            m_Wheel.Advance(1001);
        },
        "ASSERT: file .*CQmfMitHash\\.cpp, line [0-9]+ failed for '!m_Advancing'");
}

} // namespace
