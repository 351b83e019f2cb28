// The framework clock: a writer publishes reference times as offsets from a local monotonic
// clock; readers, in this process or (through a named shared section) in others, add the latest
// offset to their own reading of that clock.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <ace/Thread_Mutex.h>
#include <ace/Time_Value.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QmfTimeVal;

enum class QmfTimeState : uint32_t
{
    TimeUnknown = 0, // not attached, or not set since this object attached
    TimeValid = 1,   // the latest reference time is less than MaxNoUpdate old
    TimeStale = 2,
};

constexpr uint32_t QMF_TIME_NUM = 4;

// A writer owns the clock: CQmfTime(true, nullptr, Accuracy) is private to its process;
// CQmfTime(true, "name", Accuracy) publishes it in the named section "name" (owner-only, made
// through CQmfProcBuf; an existing section of that name is opened and cleared), which
// CQmfTime(false, "name", 0) objects read. A reader made before the section exists attaches on a
// later State() call; a reader whose clock is not valid moves to a new section that a restarted
// writer made under the same name. A writer that cannot obtain its section stays unattached and
// its Set() fails. One writer and any number of readers share the data without locks.
//
// Clocks under test control: CQmfManualTime (Qmf/CQmfManualTime.h) is a private writer whose
// local clock stands still until the test moves it. Set() publishes reference times on it as on
// any writer (slew filter included), Advance()/AdvanceTo() move time on, and every WaitUntil()
// and WaitForTimeValid() in the process re-reads the clock at once after either, so a thread
// waiting on it is woken by the test without any sleep.
class CQmfTime : public virtual CQmfVRefObj
{
public:
    using GpsTypeCode = uint32_t;

    // A time as two signed 32-bit words; microseconds are always 0 to 999999.
    struct Stamp32
    {
        int32_t Sec;
        int32_t Usec;
    };
    struct TimeRec
    {
        Stamp32 LocalStamp; // the writer's local clock when the record was made
        Stamp32 Offset;     // reference time minus local clock
    };
    // The shared state; other processes read it, so the layout is fixed (native byte order).
    struct GlobalData
    {
        TimeRec Records[QMF_TIME_NUM];
        uint64_t UpdateCount; // Set calls of the current writer; 0: never set
        uint32_t CurrentTime; // index of the record written last
        uint32_t AccuracyInMsec;
        int32_t UtcOffset;
        uint32_t GpsType;
    };

    static constexpr int64_t MaxNoUpdateUsec = 60 * 1000000LL;
    static constexpr int64_t MaxSleepTimeUsec = 10 * 1000000LL;
    static constexpr int64_t MinPosFilterUsec = 250000;
    static constexpr int64_t MaxPosFilterUsec = 2000000;
    static constexpr int64_t MaxNegFilterUsec = -250000;
    static constexpr int64_t MinNegFilterUsec = -2000000;
    static constexpr int64_t ValidPollUsec = 500000;
    // How often, at most, a reader that is not TimeValid looks whether a new writer has replaced
    // its section under the same name.
    static constexpr int64_t SectionCheckUsec = 1000000;

    CQmfTime(bool Writer, const char* TimeIdP, uint32_t AccuracyInMsec);
    ~CQmfTime() override;
    CQmfTime(const CQmfTime&) = delete;

    // Writer only. Publishes a new reference time; a correction of more than 0.25 s and less
    // than 2 s (either way) moves the published offset by only 0.25 s per call. False when
    // nothing could be published (no section, or a time that the 32-bit fields cannot hold).
    bool Set(const ACE_Time_Value& CurrentTime);
    bool SetFromSystem();
    // Writer only: takes the other clock's current time, accuracy and UTC offset (nothing
    // when the other clock has never been set).
    CQmfTime& operator=(const CQmfTime& Time);
    CQmfTime& operator=(const QmfTimeVal& Val);

    // Zero while the clock has never been set or the object is not attached.
    ACE_Time_Value CurrentTime() const;
    // An unattached reader first tries to attach to its section.
    QmfTimeState State() const;

    // Blocks until the clock reaches AbsTime and returns true. Gives up and returns false once
    // *MaxWaitP of real time has passed, or once *CancelP is true after WakeWaiters().
    bool WaitUntil(const ACE_Time_Value& AbsTime, const ACE_Time_Value* MaxWaitP = nullptr,
                   const std::atomic<bool>* CancelP = nullptr) const;
    // Blocks until State() is TimeValid, with the same limits.
    bool WaitForTimeValid(const ACE_Time_Value* MaxWaitP = nullptr,
                          const std::atomic<bool>* CancelP = nullptr) const;
    // Makes every wait of the process look at its clock and its cancel flag again.
    static void WakeWaiters();

    uint32_t AccuracyInMsec() const;
    void AccuracyInMsec(uint32_t Accuracy); // writer only
    uint64_t NumUpdates() const;
    int32_t UtcOffset() const;
    void UtcOffset(int32_t Val);
    GpsTypeCode GpsType() const;
    void GpsType(GpsTypeCode Code);

    // The local clock in microseconds, from which the reference time is reckoned: it never
    // jumps when reference times are set, and that of a CQmfManualTime moves only when told.
    int64_t LocalClockUsec() const { return LocalUsec(); }

    bool IsWriter() const { return m_Writer; }
    bool IsAttached() const { return Attached() != nullptr; }
    // The section name; empty for a private clock.
    const std::string& TimeId() const { return m_TimeId; }

protected:
    // The local clock in microseconds: the system's monotonic clock, which every process of
    // the machine reads alike. Its origin is moved 2^30 s on, so that the 32-bit offset holds
    // reference times up to the 2070s.
    virtual int64_t LocalUsec() const;
    // How long to sleep, in real time, for the clock to advance by ClockUsec.
    virtual int64_t RealSleepUsec(int64_t ClockUsec) const { return ClockUsec; }

private:
    // The data in use (the private data or a mapped section) and the update count found on
    // attaching to it.
    struct Attachment;

    const Attachment* Attached() const { return m_AttachP.load(std::memory_order_acquire); }
    GlobalData* Data() const;
    const Attachment* AttachIfNeeded() const;
    const Attachment* AttachLocked() const;
    const Attachment* Publish(std::unique_ptr<Attachment> NewP) const;
    std::unique_ptr<Attachment> OpenSection() const;
    void FollowReplacedSection() const;
    QmfTimeState StateOf(const Attachment* AttachP) const;
    bool WaitStep(uint64_t Generation, int64_t SleepUsec, int64_t DeadlineUsec) const;

    const bool m_Writer;
    const std::string m_TimeId;
    mutable std::atomic<const Attachment*> m_AttachP{nullptr};
    // Under m_Lock. Every attachment made stays until destruction, since other threads may
    // still be reading through an earlier one.
    mutable std::vector<std::unique_ptr<Attachment>> m_Attachments;
    mutable int64_t m_NextSectionCheckUsec = 0;
    uint32_t m_Accuracy;
    mutable uint64_t m_Updates = 0;
    mutable int64_t m_LastOffsetUsec = 0;
    mutable ACE_Thread_Mutex m_Lock;
    mutable GlobalData m_Private{};
};

static_assert(sizeof(CQmfTime::GlobalData) == 88, "the shared clock state is 88 bytes");
static_assert(offsetof(CQmfTime::GlobalData, UpdateCount) == 64, "fixed shared layout");
static_assert(offsetof(CQmfTime::GlobalData, CurrentTime) == 72, "fixed shared layout");
static_assert(offsetof(CQmfTime::GlobalData, GpsType) == 84, "fixed shared layout");

// Sleeps the calling thread for the given milliseconds (the whole interval, even when a signal
// interrupts the sleep).
void QmfSleep(uint32_t MsInterval);
