// Gregorian day arithmetic on day numbers counted from 1970-01-01, for the time classes.
#pragma once

#include <cstdint>

namespace QmfCalendar {

constexpr int64_t SecondsPerDay = 86400;

constexpr int64_t FloorDiv(int64_t A, int64_t B)
{
    return A / B - ((A % B != 0) && ((A < 0) != (B < 0)) ? 1 : 0);
}

constexpr int64_t FloorMod(int64_t A, int64_t B)
{
    return A - FloorDiv(A, B) * B;
}

constexpr bool IsLeapYear(int64_t Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Days from 1970-01-01 to the given date; Month 1 to 12, Day counted from 1 (a Day beyond the
// month's end runs on into the next month).
constexpr int64_t DaysFromCivil(int64_t Year, unsigned Month, unsigned Day)
{
    const int64_t Y = Year - (Month <= 2 ? 1 : 0);
    const int64_t Era = FloorDiv(Y, 400);
    const int64_t YearOfEra = Y - Era * 400;
    const int64_t MonthFromMarch = (Month + 9) % 12;
    const int64_t DayOfYear = (153 * MonthFromMarch + 2) / 5 + int64_t(Day) - 1;
    const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * 146097 + DayOfEra - 719468;
}

struct CivilDate
{
    int64_t Year;
    unsigned Month;
    unsigned Day;
};

constexpr CivilDate CivilFromDays(int64_t Days)
{
    const int64_t Z = Days + 719468;
    const int64_t Era = FloorDiv(Z, 146097);
    const int64_t DayOfEra = Z - Era * 146097;
    const int64_t YearOfEra =
        (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const int64_t MonthFromMarch = (5 * DayOfYear + 2) / 153;
    const unsigned Day = unsigned(DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1);
    const unsigned Month = unsigned(MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9);
    return CivilDate{YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0), Month, Day};
}

// 1 Sunday ... 7 Saturday; 1970-01-01 was a Thursday (5).
constexpr unsigned DayOfWeekFromDays(int64_t Days)
{
    return unsigned(FloorMod(Days + 4, 7)) + 1;
}

// Day of the month of the Nth Sunday (N from 1) of the month.
constexpr unsigned NthSunday(int64_t Year, unsigned Month, unsigned N)
{
    const unsigned FirstDow = DayOfWeekFromDays(DaysFromCivil(Year, Month, 1));
    return 1 + (8 - FirstDow) % 7 + 7 * (N - 1);
}

constexpr unsigned LastSunday(int64_t Year, unsigned Month, unsigned MonthDays)
{
    return MonthDays - (DayOfWeekFromDays(DaysFromCivil(Year, Month, MonthDays)) - 1);
}

} // namespace QmfCalendar
