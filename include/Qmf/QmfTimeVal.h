// A broken-down calendar time (year to second, day of week) with conversions to and from Unix
// seconds and GPS week time, minute and hour arithmetic, and United States daylight saving.
#pragma once

#include "Qmf/QmfGpsTime.h"

#include <cstdint>

// The calendar is the Gregorian one (proleptic before 1582); every year from 0 to 65535 that the
// Year field can hold converts and moves correctly. Seconds are civil seconds: no leap seconds.
struct QmfTimeVal
{
    static constexpr uint16_t ClearedMark = 0x7FFF;

    // 1970-01-01 00:00:00, day of week unknown.
    QmfTimeVal() { Zero(); }
    // The given date and time; the day of week stays unknown until SynthesizeDayOfWeek().
    QmfTimeVal(uint16_t YearV, uint8_t MonthV, uint8_t DayV, uint8_t HourV = 0, uint8_t MinuteV = 0,
               uint8_t SecondV = 0);
    // The calendar time of a GPS week time: the 1024-week period is chosen as the first one
    // whose date is not earlier than the year before LastKnownYear.
    QmfTimeVal(const QmfGpsTime& GpsTime, uint16_t LastKnownYear);

    static constexpr uint8_t InvalidDayOfWeek() { return 0; }
    static bool IsLeapYear(uint32_t YearV);
    // 0 for a month outside 1 to 12.
    static uint8_t DaysInMonth(uint32_t YearV, uint8_t MonthV);

    void Zero();

    // Seconds since 1970-01-01 00:00:00 as an unsigned 32-bit number (1970 to 2106-02-07
    // 06:28:15). UnixTime() of a value outside that range saturates at 0 or 0xFFFFFFFF.
    void SetFromUnixTime(uint32_t UnixSeconds);
    uint32_t UnixTime() const;
    // The same conversion without the 32-bit limit; false (value unchanged) when the result
    // falls outside the years 0 to 65535.
    bool SetFromUnixSeconds(int64_t UnixSeconds);
    int64_t UnixSeconds() const;

    void GetGpsTime(QmfGpsTime& GpsTime) const;

    // Whole minutes or hours later or earlier, carrying through days, months and years; a known
    // day of week moves with the day. False (value unchanged) when the result would leave the
    // years 0 to 65535.
    bool AddMinute(uint32_t Count);
    bool AddHour(uint32_t Count);
    bool SubMinute(uint32_t Count);
    bool SubHour(uint32_t Count);
    bool AddSeconds(int64_t Count);

    // One second later.
    QmfTimeVal& operator++();
    QmfTimeVal operator++(int);

    void SynthesizeDayOfWeek();

    // When Apply is true and the value lies in United States daylight-saving time, adds one hour
    // and returns true; otherwise returns false and leaves the value. ApplyDST picks the rule by
    // year (from 2007 the current one); the two rules can also be applied directly.
    bool ApplyDST(bool Apply);
    bool ApplyDST2005(bool Apply);
    bool ApplyDST2007(bool Apply);

    // Equal when year, month, day, hour, minute and second are equal.
    bool operator==(const QmfTimeVal& Other) const;
    bool operator!=(const QmfTimeVal& Other) const { return !(*this == Other); }

    uint16_t Reserved0 = 0;
    uint16_t Mark = 0; // ClearedMark once cleared or set from Unix time
    uint16_t Year = 1970;
    uint8_t Month = 1;
    uint8_t Day = 1;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Source = 0;    // 1 when made from GPS time
    uint8_t DayOfWeek = 0; // 1 Sunday ... 7 Saturday, 0 unknown
    uint8_t Reserved1[3] = {0, 0, 0};

private:
    bool InDst2005() const;
    bool InDst2007() const;
    bool AddHourIf(bool InDst);
};

static_assert(sizeof(QmfTimeVal) == 16, "QmfTimeVal is a 16-byte record");
