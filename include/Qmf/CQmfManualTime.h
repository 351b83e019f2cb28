// A private writer clock whose local clock moves only when told: the clock that tests (and
// simulations) drive by hand.
#pragma once

#include "Qmf/CQmfTime.h"

#include <atomic>

// Time stands still between calls. Set() (inherited) publishes reference times exactly as on a
// real writer, slew filter included; Advance() and AdvanceTo() let time pass. Both wake every
// clock wait of the process, so a thread in WaitUntil() returns as soon as the clock reaches
// its target. Example: CQmfManualTime Clock(ACE_Time_Value(12, 700000)) reads 12.7 s and is
// TimeValid; Clock.AdvanceTo(ACE_Time_Value(13)) releases a WaitUntil(13 s); after
// Clock.Advance(ACE_Time_Value(60)) it is TimeStale.
class CQmfManualTime : public CQmfTime
{
public:
    // A clock never set: TimeUnknown, reading zero, until the first Set().
    explicit CQmfManualTime(uint32_t AccuracyInMsec = 1000);
    // A clock set to Start.
    explicit CQmfManualTime(const ACE_Time_Value& Start, uint32_t AccuracyInMsec = 1000);
    using CQmfTime::operator=;

    // Lets Delta pass on the local clock; a negative Delta is refused (false).
    bool Advance(const ACE_Time_Value& Delta);
    // Lets time pass until the clock reads Time. False when the clock has never been set or
    // already reads later than Time (use Set() to step the reference time back).
    bool AdvanceTo(const ACE_Time_Value& Time);

protected:
    int64_t LocalUsec() const override;
    // The local clock does not run by itself: a waiter sleeps until it is moved.
    int64_t RealSleepUsec(int64_t) const override { return MaxSleepTimeUsec; }

private:
    std::atomic<int64_t> m_LocalUsec;
};
