// The framework clock in one process: state, slew filter, waits and the hand-driven clock.
#include "Qmf/CQmfTime.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/QmfTimeVal.h"

#include <ace/OS_NS_sys_time.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Whole microseconds in 64 bits, so differences can be negative and compared exactly. 5000.25 s
// becomes 5000250000, which would not fit in 32 bits.
int64_t Usec(const ACE_Time_Value& Time)
{
    return int64_t(Time.sec()) * 1000000 + Time.usec();
}

// The inverse of Usec for times from zero up: 100000251000 gives 100000 s and 251000 us.
ACE_Time_Value FromUsec(int64_t Usec)
{
    ACE_Time_Value Time;
    Time.set(time_t(Usec / 1000000), suseconds_t(Usec % 1000000));
    return Time;
}

// Runs Wait on its own thread; the future is ready when Wait returned.
template <typename F> std::future<bool> Waiting(F Wait)
{
    // The launch policy is required: by default the call may be deferred until get(), and wait_for
    // would then never report ready. The future's destructor also joins the thread, so a test that
    // leaves early still waits for it.
    return std::async(std::launch::async, Wait);
}

// Must stay below Safety. A wait that nobody wakes ends by itself after 20 s, and by then the 10 s
// check has already failed.
constexpr auto Prompt = 10s;     // far longer than any wake-up takes
const ACE_Time_Value Safety(20); // waits end by themselves after this, so no test can hang

TEST(CQmfTime, PrivateClockSetFromSystemIsValidAndClose)
{
    // Without a name the clock is private to this object and needs no shared section.
    CQmfTime Clock(true, nullptr, 1000);
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeUnknown);
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value::zero);
    EXPECT_EQ(Clock.NumUpdates(), 0u);
    EXPECT_EQ(Clock.AccuracyInMsec(), 1000u);
    EXPECT_EQ(Clock.GpsType(), 0u);

    ASSERT_TRUE(Clock.SetFromSystem());
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeValid);
    EXPECT_EQ(Clock.NumUpdates(), 1u);
    // The two readings are taken one after the other and may differ either way, so the size of the
    // difference is compared, with 20 ms of leeway.
    const int64_t Diff = Usec(Clock.CurrentTime()) - Usec(ACE_OS::gettimeofday());
    EXPECT_LT(std::abs(Diff), 20000);
}

TEST(CQmfTime, ValidForAMinuteAfterEachSetThenStale)
{
    CQmfManualTime Clock(ACE_Time_Value(1000));
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeValid);
    // One microsecond short of a minute. The next step makes it exactly 60 s, which already counts
    // as stale.
    ASSERT_TRUE(Clock.Advance(ACE_Time_Value(59, 999999)));
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeValid);
    ASSERT_TRUE(Clock.Advance(ACE_Time_Value(0, 1)));
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeStale);
    // A stale clock still runs and can be read; only its state changes.
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(1060));
    // The given time equals the reading, so the clock does not move, yet the Set starts a new
    // minute of validity.
    ASSERT_TRUE(Clock.Set(ACE_Time_Value(1060)));
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeValid);
}

TEST(CQmfTime, SlewFilterLimitsMidSizedCorrections)
{
    struct Case
    {
        int64_t AheadMs; // reference time minus the clock's reading
        int64_t MovedMs; // how far the clock moves
    };
    // Up to 250 ms a correction is applied in full, above that and below 2000 ms it is cut to 250,
    // and from 2000 ms on it is taken whole again. The entries sit on both sides of each limit, in
    // both directions.
    const Case Cases[] = {
        {100, 100},    {250, 250},    {251, 250},     {1000, 250},    {1999, 250},
        {2000, 2000},  {5000, 5000},  {-100, -100},   {-250, -250},   {-251, -250},
        {-1000, -250}, {-1999, -250}, {-2000, -2000}, {-5000, -5000}, {0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.AheadMs);
        // A new clock for each case, since a correction changes the offset that the next one is
        // measured against. It stands still between calls, so the difference is exactly the
        // correction.
        CQmfManualTime Clock(ACE_Time_Value(100000));
        const int64_t Before = Usec(Clock.CurrentTime());
        ASSERT_TRUE(Clock.Set(FromUsec(Before + C.AheadMs * 1000)));
        EXPECT_EQ(Usec(Clock.CurrentTime()) - Before, C.MovedMs * 1000);
    }
}

TEST(CQmfTime, RepeatedSetsCatchUpInQuarterSeconds)
{
    CQmfManualTime Clock(ACE_Time_Value(5000));
    const ACE_Time_Value Target(5001);
    // Starting at 5000 s with a target of 5001 s, four Sets move 250 ms each. The fifth finds
    // nothing left to correct and must not overshoot.
    const int64_t Expected[] = {5000250000, 5000500000, 5000750000, 5001000000, 5001000000};
    for (int64_t Reading : Expected) {
        ASSERT_TRUE(Clock.Set(Target));
        EXPECT_EQ(Usec(Clock.CurrentTime()), Reading);
    }
}

TEST(CQmfTime, FirstSetIsTakenAsGiven)
{
    CQmfManualTime Clock;
    EXPECT_EQ(Clock.State(), QmfTimeState::TimeUnknown);
    // The manual clock's local time reads 2^30 s: a reference 1 s later would be slewed if the
    // first Set were filtered against a zero offset.
    const ACE_Time_Value Reference(int64_t(1) << 30 | 1, 0);
    ASSERT_TRUE(Clock.Set(Reference));
    // Exact equality matters: a filtered first Set would have moved the clock by only 250 ms.
    EXPECT_EQ(Clock.CurrentTime(), Reference);
}

TEST(CQmfTime, TimesTheSharedFieldsCannotHoldAreRefused)
{
    CQmfManualTime Clock(ACE_Time_Value(1000));
    // 3155760000 s, beyond the range of a signed 32-bit time, and still accepted. The year 2200,
    // at 7258118400 s, is not.
    const QmfTimeVal Y2070(2070, 1, 1);
    Clock = Y2070;
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(time_t(Y2070.UnixSeconds())));
    EXPECT_FALSE(Clock.Set(ACE_Time_Value(time_t(QmfTimeVal(2200, 1, 1).UnixSeconds()))));
    // A value so large that its microseconds would overflow 64 bits.
    EXPECT_FALSE(Clock.Set(ACE_Time_Value(time_t(INT64_MAX / 4))));
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(time_t(Y2070.UnixSeconds())));
    // One update from the constructor and one from the assignment. Refused times are not counted.
    EXPECT_EQ(Clock.NumUpdates(), 2u);
}

TEST(CQmfTime, AssignmentCopiesTimeAccuracyAndUtcOffset)
{
    CQmfManualTime Source(ACE_Time_Value(5000), 7);
    Source.UtcOffset(-300);
    Source.GpsType(3);
    CQmfTime Target(true, nullptr, 1000);
    Target = Source;
    EXPECT_EQ(Target.State(), QmfTimeState::TimeValid);
    // The target runs in real time once assigned, so its reading lies a little after 5000 s. Here
    // it is bounded from above, and on the next line from below.
    EXPECT_LT(Usec(Target.CurrentTime()) - 5000000000, 1000000);
    EXPECT_GE(Target.CurrentTime(), ACE_Time_Value(5000));
    EXPECT_EQ(Target.AccuracyInMsec(), 7u);
    EXPECT_EQ(Target.UtcOffset(), -300);
    // The type is not among what assignment copies, so the target keeps its own.
    EXPECT_EQ(Target.GpsType(), 0u);

    CQmfManualTime NeverSet;
    // A source that was never set has no time to give, so the assignment leaves the target as it
    // was, accuracy included.
    Target = NeverSet;
    EXPECT_EQ(Target.NumUpdates(), 1u);
    EXPECT_EQ(Target.AccuracyInMsec(), 7u);
}

TEST(CQmfTime, WaitUntilWokenWhenTimeAdvancesToTheTarget)
{
    CQmfManualTime Clock(ACE_Time_Value(100));
    std::future<bool> Done = Waiting([&] {
        const bool Reached = Clock.WaitUntil(ACE_Time_Value(105), &Safety);
        // The clock is read in the waiting thread right after the wait ends, which catches a wait
        // that returns before its target.
        return Reached && Clock.CurrentTime() >= ACE_Time_Value(105);
    });
    // One microsecond early, which must not satisfy the wait. The result is the same if the thread
    // starts only after both steps, since a target already reached returns at once.
    ASSERT_TRUE(Clock.AdvanceTo(ACE_Time_Value(104, 999999)));
    ASSERT_TRUE(Clock.AdvanceTo(ACE_Time_Value(105)));
    ASSERT_EQ(Done.wait_for(Prompt), std::future_status::ready);
    EXPECT_TRUE(Done.get());
}

TEST(CQmfTime, WaitUntilWokenWhenTheReferenceTimeJumps)
{
    CQmfTime Clock(true, nullptr, 1000);
    ASSERT_TRUE(Clock.SetFromSystem());
    const ACE_Time_Value InAnHour = Clock.CurrentTime() + ACE_Time_Value(3600);
    std::future<bool> Done = Waiting([&] { return Clock.WaitUntil(InAnHour, &Safety); });
    // The jump lies far above the slewing range and is taken whole. A waiter that had only worked
    // out an hour of sleep would miss it, so Set has to wake waiters to look again.
    ASSERT_TRUE(Clock.Set(InAnHour + ACE_Time_Value(60)));
    ASSERT_EQ(Done.wait_for(Prompt), std::future_status::ready);
    EXPECT_TRUE(Done.get());
}

TEST(CQmfTime, WaitUntilOnAClockNotYetSetWaitsForIt)
{
    CQmfManualTime Clock;
    // An unset clock makes the wait go on rather than fail or succeed. The first Set goes to 60,
    // past the target of 50, and ends it.
    std::future<bool> Done = Waiting([&] { return Clock.WaitUntil(ACE_Time_Value(50), &Safety); });
    ASSERT_TRUE(Clock.Set(ACE_Time_Value(60)));
    ASSERT_EQ(Done.wait_for(Prompt), std::future_status::ready);
    EXPECT_TRUE(Done.get());
}

TEST(CQmfTime, WaitUntilOnTheRealClockReturnsOnceTheTimeHasCome)
{
    CQmfTime Clock(true, nullptr, 1000);
    ASSERT_TRUE(Clock.SetFromSystem());
    const ACE_Time_Value Target = Clock.CurrentTime() + ACE_Time_Value(0, 30000);
    ASSERT_TRUE(Clock.WaitUntil(Target, &Safety));
    EXPECT_GE(Clock.CurrentTime(), Target);
    // The target already lies in the past, so the call returns at once and needs no limit.
    EXPECT_TRUE(Clock.WaitUntil(Target - ACE_Time_Value(10)));
}

TEST(CQmfTime, WaitsGiveUpAtTheirRealTimeLimitOrWhenCancelled)
{
    CQmfManualTime Clock(ACE_Time_Value(100));
    const ACE_Time_Value Short(0, 20000);
    // The manual clock does not move on its own, so only the limit, measured in real time, can end
    // this wait.
    EXPECT_FALSE(Clock.WaitUntil(ACE_Time_Value(101), &Short));
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(100));

    std::atomic<bool> Cancel{false};
    std::future<bool> Done =
        Waiting([&] { return Clock.WaitUntil(ACE_Time_Value(101), &Safety, &Cancel); });
    // The flag has to be set before the wake-up. In the other order a waiter could wake, find it
    // still false and go back to sleep.
    Cancel = true;
    CQmfTime::WakeWaiters();
    ASSERT_EQ(Done.wait_for(Prompt), std::future_status::ready);
    EXPECT_FALSE(Done.get());
}

TEST(CQmfTime, WaitForTimeValidReturnsOnTheNextSet)
{
    CQmfManualTime Clock(ACE_Time_Value(100));
    // 61 s without a Set makes the clock stale, and a stale time does not satisfy
    // WaitForTimeValid.
    ASSERT_TRUE(Clock.Advance(ACE_Time_Value(61)));
    ASSERT_EQ(Clock.State(), QmfTimeState::TimeStale);
    const ACE_Time_Value Short(0, 20000);
    EXPECT_FALSE(Clock.WaitForTimeValid(&Short));

    std::future<bool> Done = Waiting([&] { return Clock.WaitForTimeValid(&Safety); });
    // 161 s is what the clock already reads, so no time passes. The renewed validity alone has to
    // wake the waiter.
    ASSERT_TRUE(Clock.Set(ACE_Time_Value(161)));
    ASSERT_EQ(Done.wait_for(Prompt), std::future_status::ready);
    EXPECT_TRUE(Done.get());
}

TEST(CQmfTime, ManualClockRefusesToRunBackwards)
{
    CQmfManualTime Unset;
    // Without a reference time there is nothing to advance from.
    EXPECT_FALSE(Unset.AdvanceTo(ACE_Time_Value(10)));
    CQmfManualTime Clock(ACE_Time_Value(10));
    EXPECT_FALSE(Clock.Advance(ACE_Time_Value(-1)));
    EXPECT_FALSE(Clock.AdvanceTo(ACE_Time_Value(9)));
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(10));
    // Only the advancing calls refuse to go back. Set may correct in either direction, and 5 s is
    // large enough to be applied whole.
    ASSERT_TRUE(Clock.Set(ACE_Time_Value(5)));
    EXPECT_EQ(Clock.CurrentTime(), ACE_Time_Value(5));
}

TEST(CQmfTime, ConcurrentReadersSeeTimeMoveForward)
{
    CQmfManualTime Clock(ACE_Time_Value(1000));
    std::atomic<bool> Stop{false};
    std::future<bool> Reader = Waiting([&] {
        // The reader compares each reading with the one before. Equal readings are fine; an
        // earlier one, or a state other than valid, would mean it saw an update half done.
        ACE_Time_Value Last = Clock.CurrentTime();
        while (!Stop) {
            const ACE_Time_Value Now = Clock.CurrentTime();
            if (Now < Last || Clock.State() != QmfTimeState::TimeValid) return false;
            Last = Now;
        }
        return true;
    });
    for (int I = 1; I <= 20000; ++I) {
        Clock.Advance(ACE_Time_Value(0, 1000));
        Clock.Set(ACE_Time_Value(1000) + ACE_Time_Value(0, 1000 * I));
    }
    // Has to come before get(), since the reader loops until it sees the flag.
    Stop = true;
    EXPECT_TRUE(Reader.get());
}

TEST(CQmfTime, QmfSleepLastsAtLeastItsInterval)
{
    const auto Start = std::chrono::steady_clock::now();
    QmfSleep(30);
    // Only the lower bound is checked, because a busy machine may stretch a sleep by any amount.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, 30ms);
}

// The assertion report goes to standard output; the death test reads standard error.
#define EXPECT_ASSERTS(Statement, Condition)                                                       \
    EXPECT_DEATH(                                                                                  \
        {                                                                                          \
            dup2(STDERR_FILENO, STDOUT_FILENO);                                                    \
            Statement;                                                                             \
        },                                                                                         \
        "ASSERT: file .*, line [0-9]+ failed for '" Condition "'")

TEST(CQmfTimeDeathTest, APrivateClockMustBeAWriter)
{
    // A clock without a name shares its time with nobody, so as a reader it could never receive
    // one.
    EXPECT_ASSERTS(CQmfTime(false, nullptr, 0), "m_Writer");
}

} // namespace
