// GPS week time: a 10-bit week counter and the seconds into that week.
#pragma once

#include <cstdint>

struct QmfGpsTime
{
    static constexpr uint32_t SecondsPerWeek = 604800;
    static constexpr uint32_t WeeksPerPeriod = 1024;
    // One full turn of the 10-bit week counter, in seconds.
    static constexpr uint32_t PeriodSeconds = WeeksPerPeriod * SecondsPerWeek;
    // Week 0 of the counter is taken at 1999-08-22 00:00:00 (Unix seconds); GPS seconds are
    // treated as Unix seconds without leap-second correction.
    static constexpr uint32_t CounterEpoch = 935280000;

    bool operator==(const QmfGpsTime& Other) const
    {
        return Week == Other.Week && Seconds == Other.Seconds;
    }
    bool operator!=(const QmfGpsTime& Other) const { return !(*this == Other); }

    uint16_t Week = 0; // only the low 10 bits are used
    uint32_t Seconds = 0;
};
