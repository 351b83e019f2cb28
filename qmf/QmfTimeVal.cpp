// Calendar conversions, arithmetic and GPS week time of QmfTimeVal.
#include "Qmf/QmfTimeVal.h"

#include "Qmf/QmfAssert.h"
#include "qmf/QmfCalendar.h"

using namespace QmfCalendar;

namespace {

// Converts between calendar fields and signed Unix seconds, and does its arithmetic in those
// seconds. SplitSeconds turns a count into fields by way of the day number, UnixSeconds goes back,
// and AddSeconds chains the two; the minute, hour and increment methods rest on it. New values are
// built in a temporary and copied over once the year is known to fit, so a failed conversion or
// addition leaves the object as it was.
constexpr int64_t MaxYear = 65535;

// Writes year to second of the given Unix seconds; the other fields stay. False when the year
// does not fit the Year field.
bool SplitSeconds(int64_t UnixSeconds, QmfTimeVal& Val, int64_t& Days)
{
    // Rounding down keeps InDay within 0 to 86399 before 1970 too: second -1 is day -1 with InDay
    // 86399, that is 23:59:59.
    Days = FloorDiv(UnixSeconds, SecondsPerDay);
    const CivilDate Date = CivilFromDays(Days);
    if (Date.Year < 0 || Date.Year > MaxYear) return false;
    const int64_t InDay = UnixSeconds - Days * SecondsPerDay;
    Val.Year = uint16_t(Date.Year);
    Val.Month = uint8_t(Date.Month);
    Val.Day = uint8_t(Date.Day);
    Val.Hour = uint8_t(InDay / 3600);
    Val.Minute = uint8_t(InDay / 60 % 60);
    Val.Second = uint8_t(InDay % 60);
    return true;
}

bool DayOfWeekKnown(uint8_t DayOfWeek)
{
    return DayOfWeek >= 1 && DayOfWeek <= 7;
}

} // namespace

QmfTimeVal::QmfTimeVal(uint16_t YearV, uint8_t MonthV, uint8_t DayV, uint8_t HourV, uint8_t MinuteV,
                       uint8_t SecondV)
{
    Zero();
    Year = YearV;
    Month = MonthV;
    Day = DayV;
    Hour = HourV;
    Minute = MinuteV;
    Second = SecondV;
}

QmfTimeVal::QmfTimeVal(const QmfGpsTime& GpsTime, uint16_t LastKnownYear)
{
    int64_t T = int64_t(QmfGpsTime::CounterEpoch) +
                int64_t(GpsTime.Week % QmfGpsTime::WeeksPerPeriod) * QmfGpsTime::SecondsPerWeek +
                GpsTime.Seconds;
    SetFromUnixSeconds(T);
    // The week number repeats each period, so whole periods are added until the year is at least
    // LastKnownYear - 1. With LastKnownYear 2020, a result in 2018 moves on by a period and one in
    // 2019 stays.
    while (int(Year) < int(LastKnownYear) - 1) {
        T += QmfGpsTime::PeriodSeconds;
        if (!SetFromUnixSeconds(T)) break;
    }
    // Set last, because SetFromUnixSeconds replaces the whole value, Source included.
    Source = 1;
}

bool QmfTimeVal::IsLeapYear(uint32_t YearV)
{
    return QmfCalendar::IsLeapYear(YearV);
}

uint8_t QmfTimeVal::DaysInMonth(uint32_t YearV, uint8_t MonthV)
{
    static const uint8_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (MonthV < 1 || MonthV > 12) return 0;
    return uint8_t(Days[MonthV - 1] + (MonthV == 2 && IsLeapYear(YearV) ? 1 : 0));
}

void QmfTimeVal::Zero()
{
    Reserved0 = 0;
    Mark = ClearedMark;
    Year = 1970;
    Month = 1;
    Day = 1;
    Hour = Minute = Second = 0;
    Source = 0;
    DayOfWeek = InvalidDayOfWeek();
    Reserved1[0] = Reserved1[1] = Reserved1[2] = 0;
}

void QmfTimeVal::SetFromUnixTime(uint32_t UnixSeconds)
{
    SetFromUnixSeconds(UnixSeconds);
}

bool QmfTimeVal::SetFromUnixSeconds(int64_t UnixSeconds)
{
    QmfTimeVal New;
    int64_t Days = 0;
    if (!SplitSeconds(UnixSeconds, New, Days)) return false;
    New.DayOfWeek = uint8_t(DayOfWeekFromDays(Days));
    *this = New;
    return true;
}

int64_t QmfTimeVal::UnixSeconds() const
{
    QMF_ASSERT(Month >= 1 && Month <= 12);
    QMF_ASSERT(Hour < 24);
    QMF_ASSERT(Minute < 60);
    return DaysFromCivil(Year, Month, Day) * SecondsPerDay + Hour * 3600 + Minute * 60 + Second;
}

uint32_t QmfTimeVal::UnixTime() const
{
    const int64_t Seconds = UnixSeconds();
    // Times outside the unsigned 32-bit range are clamped: a date in 1969 gives 0.
    if (Seconds < 0) return 0;
    if (Seconds > int64_t(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(Seconds);
}

void QmfTimeVal::GetGpsTime(QmfGpsTime& GpsTime) const
{
    const int64_t T = UnixSeconds() - QmfGpsTime::CounterEpoch;
    GpsTime.Week =
        uint16_t(FloorMod(FloorDiv(T, QmfGpsTime::SecondsPerWeek), QmfGpsTime::WeeksPerPeriod));
    // One second before the counter epoch T is -1, which wraps to the last second of the last week
    // of a period.
    GpsTime.Seconds = uint32_t(FloorMod(T, QmfGpsTime::SecondsPerWeek));
}

bool QmfTimeVal::AddSeconds(int64_t Count)
{
    const int64_t Old = UnixSeconds();
    int64_t New = 0;
    if (__builtin_add_overflow(Old, Count, &New)) return false;
    // Starting from a copy keeps Source, and keeps a day of week that is not known as it is.
    QmfTimeVal Moved = *this;
    int64_t NewDays = 0;
    if (!SplitSeconds(New, Moved, NewDays)) return false;
    if (DayOfWeekKnown(DayOfWeek)) {
        const int64_t Shift = NewDays - FloorDiv(Old, SecondsPerDay);
        // The day of week moves by the days crossed, counted from 0 for the modulo: from 6, two
        // days on, (6 - 1 + 2) mod 7 + 1 gives 1.
        Moved.DayOfWeek = uint8_t(FloorMod(DayOfWeek - 1 + Shift, 7) + 1);
    }
    *this = Moved;
    return true;
}

bool QmfTimeVal::AddMinute(uint32_t Count)
{
    return AddSeconds(int64_t(Count) * 60);
}

bool QmfTimeVal::AddHour(uint32_t Count)
{
    return AddSeconds(int64_t(Count) * 3600);
}

bool QmfTimeVal::SubMinute(uint32_t Count)
{
    // Count is widened before the sign changes, since negating a uint32_t would wrap to a large
    // positive number.
    return AddSeconds(-int64_t(Count) * 60);
}

bool QmfTimeVal::SubHour(uint32_t Count)
{
    return AddSeconds(-int64_t(Count) * 3600);
}

QmfTimeVal& QmfTimeVal::operator++()
{
    AddSeconds(1);
    return *this;
}

QmfTimeVal QmfTimeVal::operator++(int)
{
    QmfTimeVal Before = *this;
    AddSeconds(1);
    return Before;
}

void QmfTimeVal::SynthesizeDayOfWeek()
{
    QMF_ASSERT(Month >= 1 && Month <= 12);
    DayOfWeek = uint8_t(DayOfWeekFromDays(DaysFromCivil(Year, Month, Day)));
}

// Day of week and Source do not take part, so a time from GPS equals the same time set from Unix
// seconds.
bool QmfTimeVal::operator==(const QmfTimeVal& Other) const
{
    return Year == Other.Year && Month == Other.Month && Day == Other.Day && Hour == Other.Hour &&
           Minute == Other.Minute && Second == Other.Second;
}
