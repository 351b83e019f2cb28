// Calendar conversions of QmfTimeVal: Unix seconds, leap years, day of week, minute and hour
// arithmetic, and GPS week time.
#include "Qmf/QmfTimeVal.h"
#include "support/QmfTimeValPrint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

namespace {

// Checks the conversions of QmfTimeVal against known dates and against each other. Calendar fields
// are turned into Unix seconds or GPS week time and back, and weekdays carried along by arithmetic
// are compared with ones worked out afresh by SynthesizeDayOfWeek. Weekdays run from 1 for Sunday
// to 7 for Saturday, with InvalidDayOfWeek for an unknown one. Equality ignores DayOfWeek and
// Source, so tests that care about these assert them separately. Text renders a value for failure
// messages.
std::string Text(const QmfTimeVal& Val)
{
    std::ostringstream Os;
    PrintTo(Val, &Os);
    return Os.str();
}

QmfTimeVal At(uint16_t Y, uint8_t Mo, uint8_t D, uint8_t H = 0, uint8_t Mi = 0, uint8_t S = 0)
{
    return QmfTimeVal(Y, Mo, D, H, Mi, S);
}

TEST(QmfTimeVal, UnixSecondsToCalendarAndBack)
{
    struct Case
    {
        uint32_t Unix;
        QmfTimeVal Date;
        uint8_t DayOfWeek;
    };
    // 172800 seconds are two days, so January 1st 1970, a Thursday (5), becomes January 3rd, a
    // Saturday (7). The last row is the greatest 32-bit count.
    const Case Cases[] = {
        {0, At(1970, 1, 1), 5},
        {172800, At(1970, 1, 3), 7},
        {68169600, At(1972, 2, 29), 3},
        {78796799, At(1972, 6, 30, 23, 59, 59), 6},
        {946684799, At(1999, 12, 31, 23, 59, 59), 6},
        {951782400, At(2000, 2, 29), 3},
        {951868800, At(2000, 3, 1), 4},
        {1709251199, At(2024, 2, 29, 23, 59, 59), 5},
        {4107456000u, At(2100, 2, 28), 1},
        {4107542400u, At(2100, 3, 1), 2}, // 2100 is not a leap year
        {4294967295u, At(2106, 2, 7, 6, 28, 15), 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Unix);
        // Starting from a date with non-zero time fields shows that the conversion overwrites all
        // of them.
        QmfTimeVal Val(2000, 6, 15, 12, 30, 30);
        Val.SetFromUnixTime(C.Unix);
        EXPECT_EQ(Val, C.Date);
        EXPECT_EQ(Val.DayOfWeek, C.DayOfWeek);
        EXPECT_EQ(Val.Mark, QmfTimeVal::ClearedMark);
        EXPECT_EQ(Val.Source, 0);
        EXPECT_EQ(C.Date.UnixTime(), C.Unix);
    }
}

TEST(QmfTimeVal, EverySecondCountRoundTripsThroughTheCalendar)
{
    // The step is three days, one hour and one second, so the time of day shifts along with the
    // date. T has 64 bits because a 32-bit counter could never exceed UINT32_MAX and the loop
    // would not end.
    for (uint64_t T = 0; T <= UINT32_MAX; T += 86400 * 3 + 3601) {
        QmfTimeVal Val;
        Val.SetFromUnixTime(uint32_t(T));
        ASSERT_EQ(Val.UnixTime(), uint32_t(T)) << Text(Val);
        QmfTimeVal Copy = Val;
        Copy.SynthesizeDayOfWeek();
        ASSERT_EQ(Copy.DayOfWeek, Val.DayOfWeek) << Text(Val);
    }
}

TEST(QmfTimeVal, ZeroIsTheEpochWithUnknownDayOfWeek)
{
    QmfTimeVal Val(2024, 5, 6, 7, 8, 9);
    // The weekday is set first to show that Zero forgets it: the result is marked unknown, not 5
    // for the Thursday the epoch fell on.
    Val.DayOfWeek = 3;
    Val.Zero();
    EXPECT_EQ(Val, At(1970, 1, 1));
    EXPECT_EQ(Val.DayOfWeek, QmfTimeVal::InvalidDayOfWeek());
    EXPECT_EQ(Val.Mark, QmfTimeVal::ClearedMark);
    EXPECT_EQ(Val.UnixTime(), 0u);
}

TEST(QmfTimeVal, ValuesOutsideTheUnsignedRangeSaturate)
{
    // UnixSeconds is signed and wide enough to give the true count, here -1. UnixTime clamps the
    // same count to the range 0 to UINT32_MAX.
    EXPECT_EQ(At(1969, 12, 31, 23, 59, 59).UnixSeconds(), -1);
    EXPECT_EQ(At(1969, 12, 31, 23, 59, 59).UnixTime(), 0u);
    EXPECT_EQ(At(2106, 2, 7, 6, 28, 16).UnixSeconds(), int64_t(UINT32_MAX) + 1);
    EXPECT_EQ(At(2106, 2, 7, 6, 28, 16).UnixTime(), UINT32_MAX);
    QmfTimeVal Val;
    EXPECT_TRUE(Val.SetFromUnixSeconds(-86400));
    EXPECT_EQ(Val, At(1969, 12, 31));
    EXPECT_EQ(Val.DayOfWeek, 4);
    // A count whose year does not fit is refused, and the value keeps the date from the call
    // before.
    EXPECT_FALSE(Val.SetFromUnixSeconds(INT64_MAX / 2));
    EXPECT_EQ(Val, At(1969, 12, 31));
}

TEST(QmfTimeVal, LeapYearsAndMonthLengths)
{
    struct Case
    {
        uint32_t Year;
        bool Leap;
    };
    // Century years are leap years only when divisible by 400: 2000 and 2400 are, 1900 and 2100
    // are not.
    const Case Cases[] = {{1900, false}, {1970, false}, {1972, true},  {1996, true}, {2000, true},
                          {2023, false}, {2024, true},  {2100, false}, {2400, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Year);
        EXPECT_EQ(QmfTimeVal::IsLeapYear(C.Year), C.Leap);
        EXPECT_EQ(QmfTimeVal::DaysInMonth(C.Year, 2), C.Leap ? 29 : 28);
    }
    const uint8_t Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (uint8_t Month = 1; Month <= 12; ++Month) {
        EXPECT_EQ(QmfTimeVal::DaysInMonth(2023, Month), Lengths[Month - 1]) << int(Month);
    }
    // A month outside 1 to 12 has length 0.
    EXPECT_EQ(QmfTimeVal::DaysInMonth(2023, 0), 0);
    EXPECT_EQ(QmfTimeVal::DaysInMonth(2023, 13), 0);
}

TEST(QmfTimeVal, SynthesizedDayOfWeek)
{
    struct Case
    {
        QmfTimeVal Date;
        uint8_t DayOfWeek;
    };
    // The Gregorian rules are also applied to dates before that calendar was introduced, which
    // makes January 1st of year 1 a Monday (2).
    const Case Cases[] = {
        {At(2000, 1, 1), 7},  {At(1970, 1, 1), 5}, {At(1999, 12, 31), 6},
        {At(1996, 2, 29), 5}, {At(1900, 1, 1), 2}, {At(1776, 7, 4), 5},
        {At(2024, 7, 4), 5},  {At(2100, 3, 1), 2}, {At(1, 1, 1), 2},
    };
    for (const Case& C : Cases) {
        QmfTimeVal Val = C.Date;
        Val.SynthesizeDayOfWeek();
        EXPECT_EQ(Val.DayOfWeek, C.DayOfWeek) << Text(C.Date);
    }
}

TEST(QmfTimeVal, DayOfWeekAdvancesByOneEachDayAcrossCenturies)
{
    QmfTimeVal Val(1890, 1, 1);
    Val.SynthesizeDayOfWeek();
    // The range crosses 1900, 2000 and 2100, so both kinds of century year are met. The checks
    // inside must be ASSERTs: if AddHour refused and the loop went on, the year would never reach
    // 2110.
    while (Val.Year < 2110) {
        // Maps 7 back to 1 and moves any other weekday up by one.
        const uint8_t Expected = Val.DayOfWeek % 7 + 1;
        ASSERT_TRUE(Val.AddHour(24));
        QmfTimeVal Fresh = Val;
        Fresh.SynthesizeDayOfWeek();
        ASSERT_EQ(Fresh.DayOfWeek, Expected) << Text(Val);
        ASSERT_EQ(Val.DayOfWeek, Expected) << Text(Val);
    }
}

TEST(QmfTimeVal, MinuteAndHourArithmetic)
{
    enum Op
    {
        AddMin,
        SubMin,
        AddHr,
        SubHr
    };
    struct Case
    {
        QmfTimeVal From;
        Op Operation;
        uint32_t Count;
        QmfTimeVal To;
    };
    // The last row's count does not fit a signed 32-bit integer, so treating it as signed would
    // move the date backwards. It is 1491308 days and 128 minutes, hence the 02:08.
    const Case Cases[] = {
        {At(2024, 5, 1, 10, 58), AddMin, 5, At(2024, 5, 1, 11, 3)},
        {At(2024, 5, 1, 10, 5), SubMin, 5, At(2024, 5, 1, 10, 0)},
        {At(2023, 12, 31, 23, 0), AddHr, 2, At(2024, 1, 1, 1, 0)},
        {At(2024, 3, 1, 10, 0, 7), SubHr, 24, At(2024, 2, 29, 10, 0, 7)},
        {At(2023, 3, 1, 0, 30), SubHr, 1, At(2023, 2, 28, 23, 30)},
        {At(2024, 2, 28, 23, 59), AddMin, 1, At(2024, 2, 29, 0, 0)},
        {At(2100, 2, 28, 23, 0), AddHr, 1, At(2100, 3, 1, 0, 0)},
        {At(2000, 1, 1, 0, 0), SubMin, 1, At(1999, 12, 31, 23, 59)},
        {At(2024, 1, 1), AddMin, 1440 * 366, At(2025, 1, 1)},
        {At(2024, 1, 1), AddMin, 0x80000000u, At(6107, 1, 24, 2, 8)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Text(C.From));
        QmfTimeVal Val = C.From;
        switch (C.Operation) {
        case AddMin:
            EXPECT_TRUE(Val.AddMinute(C.Count));
            break;
        case SubMin:
            EXPECT_TRUE(Val.SubMinute(C.Count));
            break;
        case AddHr:
            EXPECT_TRUE(Val.AddHour(C.Count));
            break;
        case SubHr:
            EXPECT_TRUE(Val.SubHour(C.Count));
            break;
        }
        EXPECT_EQ(Val, C.To);
        // An unknown weekday stays unknown; the arithmetic does not work one out.
        EXPECT_EQ(Val.DayOfWeek, QmfTimeVal::InvalidDayOfWeek());
    }
}

TEST(QmfTimeVal, KnownDayOfWeekMovesWithTheDay)
{
    QmfTimeVal Val(2000, 1, 1, 12);
    Val.DayOfWeek = 7;
    ASSERT_TRUE(Val.AddHour(12));
    EXPECT_EQ(Val.DayOfWeek, 1); // Sunday follows Saturday
    ASSERT_TRUE(Val.SubMinute(1));
    EXPECT_EQ(Val.DayOfWeek, 7);
    // Nine days on from Saturday (7) is 16, less two full weeks gives 2, a Monday.
    ASSERT_TRUE(Val.AddHour(24 * 9));
    EXPECT_EQ(Val, At(2000, 1, 10, 23, 59));
    EXPECT_EQ(Val.DayOfWeek, 2);
}

TEST(QmfTimeVal, ArithmeticBeyondTheYearFieldIsRefused)
{
    const QmfTimeVal Start(2024, 6, 1, 12);
    QmfTimeVal Val = Start;
    EXPECT_FALSE(Val.AddHour(UINT32_MAX)); // about 490000 years on
    EXPECT_EQ(Val, Start);
    // Going back that far would pass below year 0, so this is refused as well, with the value left
    // alone.
    EXPECT_FALSE(Val.SubHour(UINT32_MAX));
    EXPECT_EQ(Val, Start);
    // The same count in minutes is only about 8200 years, which fits the year field, and
    // subtracting it again must restore the start exactly.
    EXPECT_TRUE(Val.AddMinute(UINT32_MAX));
    EXPECT_TRUE(Val.SubMinute(UINT32_MAX));
    EXPECT_EQ(Val, Start);
    QmfTimeVal Last(65535, 12, 31, 23, 59, 59);
    // The increment returns no success flag; at the last second the year field can hold it leaves
    // the value as it is.
    ++Last;
    EXPECT_EQ(Last, At(65535, 12, 31, 23, 59, 59));
}

TEST(QmfTimeVal, IncrementCarriesIntoEveryField)
{
    QmfTimeVal Val(2023, 12, 31, 23, 59, 59);
    Val.SynthesizeDayOfWeek();
    // The postfix form returns the value from before the carry, while Val itself moves on from
    // Sunday to Monday.
    const QmfTimeVal Before = Val++;
    EXPECT_EQ(Before, At(2023, 12, 31, 23, 59, 59));
    EXPECT_EQ(Val, At(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(Val.DayOfWeek, 2);
    EXPECT_EQ(++Val, At(2024, 1, 1, 0, 0, 1));
}

TEST(QmfTimeVal, EqualityIgnoresDayOfWeekAndMarks)
{
    QmfTimeVal A(2024, 2, 29, 1, 2, 3);
    QmfTimeVal B = A;
    B.DayOfWeek = 5;
    B.Source = 1;
    EXPECT_EQ(A, B);
    B.Second = 4;
    EXPECT_NE(A, B);
}

TEST(QmfTimeVal, GpsWeekTimeToCalendar)
{
    struct Case
    {
        uint16_t Week;
        uint32_t Seconds;
        uint16_t LastKnownYear;
        QmfTimeVal Date;
    };
    // The week counter restarts every 1024 weeks, so LastKnownYear selects the period. The date
    // may lie one year before it: 2020 still gives April 2019, but 2021 moves on to 2038. Year 0
    // gives 1999, not the first period from 1980.
    const Case Cases[] = {
        {0, 0, 2010, At(2019, 4, 7)},
        {0, 0, 2000, At(1999, 8, 22)},
        {0, 0, 2020, At(2019, 4, 7)},
        {0, 0, 2021, At(2038, 11, 21)},
        {1023, 604799, 2000, At(2019, 4, 6, 23, 59, 59)},
        {100, 3600, 2000, At(2001, 7, 22, 1, 0, 0)},
        {1024 + 100, 3600, 2000, At(2001, 7, 22, 1, 0, 0)}, // only 10 bits count
        {0, 0, 0, At(1999, 8, 22)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Week << "/" << C.Seconds << " " << C.LastKnownYear);
        const QmfTimeVal Val(QmfGpsTime{C.Week, C.Seconds}, C.LastKnownYear);
        EXPECT_EQ(Val, C.Date);
        // Values built from GPS time carry Source 1, whereas SetFromUnixTime leaves 0.
        EXPECT_EQ(Val.Source, 1);
        QmfTimeVal Fresh = Val;
        Fresh.SynthesizeDayOfWeek();
        EXPECT_EQ(Val.DayOfWeek, Fresh.DayOfWeek);
        QmfGpsTime Back;
        Val.GetGpsTime(Back);
        // The way back yields the week within its period, so 1124 returns as 100.
        EXPECT_EQ(Back, (QmfGpsTime{uint16_t(C.Week % 1024), C.Seconds}));
    }
}

TEST(QmfTimeVal, CalendarToGpsWeekTime)
{
    struct Case
    {
        QmfTimeVal Date;
        QmfGpsTime Gps;
    };
    // January 1st 2024 is 247 weeks and one day after April 7th 2019, hence 86400 seconds. A date
    // before the counter began wraps backwards: January 1st 1970 lies in week -523, and adding
    // 1024 gives 501, four days after its Sunday.
    const Case Cases[] = {
        {At(1999, 8, 22), {0, 0}},
        {At(2019, 4, 7), {0, 0}},
        {At(2019, 4, 6, 23, 59, 59), {1023, 604799}},
        {At(2024, 1, 1), {247, 86400}},
        {At(1980, 1, 6), {0, 0}}, // the start of the counter's first period
        {At(1999, 8, 21, 23, 59, 59), {1023, 604799}},
        {At(1970, 1, 1), {501, 4 * 86400}},
    };
    for (const Case& C : Cases) {
        // The odd starting values reveal a field that the call fails to set.
        QmfGpsTime Gps{999, 999};
        C.Date.GetGpsTime(Gps);
        EXPECT_EQ(Gps.Week, C.Gps.Week) << Text(C.Date);
        EXPECT_EQ(Gps.Seconds, C.Gps.Seconds) << Text(C.Date);
    }
}

TEST(QmfTimeVal, GpsConversionWithTheLastYearTheFieldHoldsEnds)
{
    // The search for a period must stop at the top of the 16-bit year instead of wrapping round. A
    // period lasts about 19.6 years, which explains the tolerance of 20.
    const QmfTimeVal Val(QmfGpsTime{0, 0}, 65535);
    EXPECT_GE(Val.Year, 65535 - 20);
    EXPECT_EQ(Val.Source, 1);
    QmfGpsTime Back{1, 1};
    Val.GetGpsTime(Back);
    EXPECT_EQ(Back, (QmfGpsTime{0, 0}));
}

} // namespace
