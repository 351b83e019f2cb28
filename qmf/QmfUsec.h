// Conversions between ACE time values and signed 64-bit microseconds for the clock classes.
#pragma once

#include "qmf/QmfCalendar.h"

#include <ace/Time_Value.h>

#include <cstdint>

namespace QmfUsec {

constexpr int64_t PerSec = 1000000;
// Times beyond this many seconds either way are refused rather than overflow the microseconds.
constexpr int64_t MaxAbsSeconds = int64_t(1) << 40;
// Origin of the local clocks: 2^30 s after the monotonic clock's zero, so that both the local
// stamps and the offsets to present-day reference times fit the 32-bit second fields.
constexpr int64_t LocalEpoch = (int64_t(1) << 30) * PerSec;

inline bool From(const ACE_Time_Value& Time, int64_t& Usec)
{
    const int64_t Sec = int64_t(Time.sec());
    if (Sec > MaxAbsSeconds || Sec < -MaxAbsSeconds) return false;
    Usec = Sec * PerSec + int64_t(Time.usec());
    return true;
}

inline int64_t FromClamped(const ACE_Time_Value& Time)
{
    int64_t Usec = 0;
    if (From(Time, Usec)) return Usec;
    return Time.sec() < 0 ? -MaxAbsSeconds * PerSec : MaxAbsSeconds * PerSec;
}

inline ACE_Time_Value To(int64_t Usec)
{
    return ACE_Time_Value(time_t(QmfCalendar::FloorDiv(Usec, PerSec)),
                          suseconds_t(QmfCalendar::FloorMod(Usec, PerSec)));
}

} // namespace QmfUsec
