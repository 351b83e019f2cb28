// The framework clock: publishing reference times, reading the current time and its state,
// and waiting on it.
#include "Qmf/CQmfTime.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfTimeVal.h"
#include "qmf/CQmfClockSignal.h"
#include "qmf/QmfCalendar.h"
#include "qmf/QmfUsec.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_unistd.h>

#include <algorithm>
#include <climits>

using QmfCalendar::FloorDiv;
using QmfCalendar::FloorMod;

namespace {

constexpr int64_t UsecPerSec = QmfUsec::PerSec;

// Floor division keeps the microseconds at 0 to 999999 for negative times too: -1 becomes second
// -1 and microsecond 999999, which FromStamp turns back into -1. Stamp is left untouched when the
// seconds do not fit 32 bits.
bool ToStamp(int64_t Usec, CQmfTime::Stamp32& Stamp)
{
    const int64_t Sec = FloorDiv(Usec, UsecPerSec);
    if (Sec < INT32_MIN || Sec > INT32_MAX) return false;
    Stamp.Sec = int32_t(Sec);
    Stamp.Usec = int32_t(FloorMod(Usec, UsecPerSec));
    return true;
}

int64_t FromStamp(const CQmfTime::Stamp32& Stamp)
{
    return int64_t(Stamp.Sec) * UsecPerSec + Stamp.Usec;
}

template <typename T> T Load(const T& Field)
{
    return __atomic_load_n(&Field, __ATOMIC_ACQUIRE);
}

template <typename T> void Store(T& Field, T Value)
{
    __atomic_store_n(&Field, Value, __ATOMIC_RELEASE);
}

// The two halves are loaded one after the other, so they may come from different updates;
// ReadCurrent detects that with the update count. The acquire loads also keep its second read of
// the count after the record's fields.
void LoadStamp(const CQmfTime::Stamp32& From, CQmfTime::Stamp32& To)
{
    To.Sec = Load(From.Sec);
    To.Usec = Load(From.Usec);
}

void StoreStamp(CQmfTime::Stamp32& To, const CQmfTime::Stamp32& From)
{
    Store(To.Sec, From.Sec);
    Store(To.Usec, From.Usec);
}

bool StampInRange(const CQmfTime::Stamp32& Stamp)
{
    return Stamp.Usec >= 0 && Stamp.Usec < UsecPerSec;
}

// Clears the shared state field by field, so that readers never see a torn word.
void ClearData(CQmfTime::GlobalData& Data)
{
    const CQmfTime::Stamp32 Zero{0, 0};
    for (CQmfTime::TimeRec& Rec : Data.Records) {
        StoreStamp(Rec.LocalStamp, Zero);
        StoreStamp(Rec.Offset, Zero);
    }
    Store(Data.UpdateCount, uint64_t(0));
    Store(Data.CurrentTime, uint32_t(0));
    Store(Data.AccuracyInMsec, uint32_t(0));
    Store(Data.UtcOffset, int32_t(0));
    Store(Data.GpsType, uint32_t(0));
}

} // namespace

// A null id counts as an empty one and selects the private clock. If attaching fails here the
// object stays usable, and AttachIfNeeded and Set try again later.
CQmfTime::CQmfTime(bool Writer, const char* TimeIdP, uint32_t AccuracyInMsec)
    : m_Writer(Writer), m_TimeId(TimeIdP ? TimeIdP : ""), m_Accuracy(AccuracyInMsec)
{
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Lock);
    AttachLocked();
}

CQmfTime::~CQmfTime() = default;

// The first check avoids the lock once attached. AttachLocked checks again, since another thread
// may have attached while this one waited for the lock.
CQmfTime::GlobalData* CQmfTime::AttachIfNeeded() const
{
    if (GlobalData* DataP = Data()) return DataP;
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Lock);
    return AttachLocked();
}

// The caller must hold m_Lock. Returns null, with nothing changed, when there is no section to
// use.
CQmfTime::GlobalData* CQmfTime::AttachLocked() const
{
    if (GlobalData* DataP = Data()) return DataP;
    GlobalData* DataP = nullptr;
    if (m_TimeId.empty()) {
        QMF_ASSERT(m_Writer);
        DataP = &m_Private;
    } else {
        DataP = OpenSection();
    }
    if (!DataP) return nullptr;
    // A writer starts from an empty clock. Resetting m_Updates together with the shared count
    // makes the next Set take its reference time unfiltered.
    if (m_Writer) {
        ClearData(*DataP);
        Store(DataP->AccuracyInMsec, m_Accuracy);
        m_Updates = 0;
        m_LastOffsetUsec = 0;
    }
    // State reports the time as unknown until the count differs from this one, so updates made
    // before a reader attached do not count as proof of a live writer.
    m_UpdatesSeen = Load(DataP->UpdateCount);
    // Published last, because threads on the path without the lock use the data as soon as they
    // see the pointer.
    m_TimeDataP.store(DataP, std::memory_order_release);
    return DataP;
}

// Stores the distance from the local clock to the reference time, not the time itself, so that
// readers can compute the current time at any later moment. Returns false, with no record
// published, when the time cannot be converted or the clock cannot attach.
bool CQmfTime::Set(const ACE_Time_Value& CurrentTime)
{
    QMF_ASSERT(m_Writer);
    int64_t RefUsec = 0;
    if (!QmfUsec::From(CurrentTime, RefUsec)) return false;
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Lock);
    GlobalData* DataP = AttachLocked();
    if (!DataP) return false;

    const int64_t Now = LocalUsec();
    int64_t Offset = RefUsec - Now;
    // The first reference time after attaching is taken as it is: there is nothing to slew from.
    if (m_Updates != 0) {
        const int64_t Delta = Offset - m_LastOffsetUsec;
        // A change of offset between the two limits is cut to the smaller limit, and later calls
        // continue from the cut value. Changes up to the smaller limit, or from the larger one on,
        // are applied whole. The negative branch mirrors this.
        if (Delta > MinPosFilterUsec && Delta < MaxPosFilterUsec) {
            Offset = m_LastOffsetUsec + MinPosFilterUsec;
        } else if (Delta < MaxNegFilterUsec && Delta > MinNegFilterUsec) {
            Offset = m_LastOffsetUsec + MaxNegFilterUsec;
        }
    }
    Stamp32 LocalStamp{}, OffsetStamp{};
    // Both conversions come before the first store, so a failure leaves the previous record in
    // force.
    if (!ToStamp(Now, LocalStamp) || !ToStamp(Offset, OffsetStamp)) return false;

    // Record first, then its index, then the count: a reader that sees the index sees the record.
    const uint32_t Index = (Load(DataP->CurrentTime) + 1) % QMF_TIME_NUM;
    StoreStamp(DataP->Records[Index].LocalStamp, LocalStamp);
    StoreStamp(DataP->Records[Index].Offset, OffsetStamp);
    Store(DataP->CurrentTime, Index);
    Store(DataP->UpdateCount, ++m_Updates);
    m_LastOffsetUsec = Offset;
    CQmfClockSignal::Instance().Raise();
    return true;
}

bool CQmfTime::SetFromSystem()
{
    return Set(ACE_OS::gettimeofday());
}

CQmfTime& CQmfTime::operator=(const CQmfTime& Time)
{
    QMF_ASSERT(m_Writer);
    // A source that was never set reads as time zero, which must not be published as a reference
    // time.
    if (&Time == this || Time.NumUpdates() == 0) return *this;
    if (Set(Time.CurrentTime())) {
        AccuracyInMsec(Time.AccuracyInMsec());
        UtcOffset(Time.UtcOffset());
    }
    return *this;
}

CQmfTime& CQmfTime::operator=(const QmfTimeVal& Val)
{
    Set(ACE_Time_Value(time_t(Val.UnixSeconds())));
    return *this;
}

// A record can be overwritten while it is read only after three further updates; the count,
// read before and after the record, tells when that happened, and the read is repeated.
bool CQmfTime::ReadCurrent(const GlobalData& Data, TimeRec& Rec) const
{
    for (int Attempt = 0; Attempt < 16; ++Attempt) {
        const uint64_t Before = Load(Data.UpdateCount);
        if (Before == 0) return false;
        const uint32_t Index = Load(Data.CurrentTime);
        if (Index >= QMF_TIME_NUM) return false;
        LoadStamp(Data.Records[Index].LocalStamp, Rec.LocalStamp);
        LoadStamp(Data.Records[Index].Offset, Rec.Offset);
        // With four records, a count of 10 before and 12 after is accepted; at 13 the next update
        // may already be writing into the record just read. If a restarting writer clears the
        // count to 0, the unsigned difference wraps to a huge value and forces another round.
        if (Load(Data.UpdateCount) - Before < QMF_TIME_NUM - 1) {
            return StampInRange(Rec.LocalStamp) && StampInRange(Rec.Offset);
        }
    }
    return false;
}

// Adds the stored offset to the local clock: a reference of 1000 set at local time 300 gives
// offset 700, so at local time 350 the result is 1050. Does not attach by itself, and returns zero
// when there is no readable record.
ACE_Time_Value CQmfTime::CurrentTime() const
{
    const GlobalData* DataP = Data();
    TimeRec Rec{};
    if (!DataP || !ReadCurrent(*DataP, Rec)) return ACE_Time_Value::zero;
    return QmfUsec::To(LocalUsec() + FromStamp(Rec.Offset));
}

QmfTimeState CQmfTime::State() const
{
    const GlobalData* DataP = AttachIfNeeded();
    if (!DataP) return QmfTimeState::TimeUnknown;
    const uint64_t Count = Load(DataP->UpdateCount);
    TimeRec Rec{};
    if (Count == 0 || Count == m_UpdatesSeen || !ReadCurrent(*DataP, Rec)) {
        return QmfTimeState::TimeUnknown;
    }
    const int64_t Age = LocalUsec() - FromStamp(Rec.LocalStamp);
    // Age is measured on the local clock since the last update; an age of exactly MaxNoUpdateUsec
    // is already stale.
    return Age < MaxNoUpdateUsec ? QmfTimeState::TimeValid : QmfTimeState::TimeStale;
}

// Sleeps up to SleepUsec, or less when the clock changes or the real-time deadline comes;
// false once the deadline has passed.
bool CQmfTime::WaitStep(uint64_t Generation, int64_t SleepUsec, int64_t DeadlineUsec) const
{
    const int64_t Now = CQmfClockSignal::MonotonicUsec();
    if (Now >= DeadlineUsec) return false;
    CQmfClockSignal::Instance().WaitChange(Generation, std::min(SleepUsec, DeadlineUsec - Now));
    return true;
}

namespace {

// No limit is given by null. A negative wait becomes zero, so the callers still test their
// condition once before giving up.
int64_t RealDeadline(const ACE_Time_Value* MaxWaitP)
{
    if (!MaxWaitP) return INT64_MAX;
    return CQmfClockSignal::MonotonicUsec() + std::max<int64_t>(0, QmfUsec::FromClamped(*MaxWaitP));
}

bool Cancelled(const std::atomic<bool>* CancelP)
{
    return CancelP && CancelP->load(std::memory_order_acquire);
}

} // namespace

// True only when the clock has reached AbsTime; false on cancellation or when MaxWaitP has run
// out. The time is tested before the deadline, so a target already reached succeeds even with a
// wait of zero.
bool CQmfTime::WaitUntil(const ACE_Time_Value& AbsTime, const ACE_Time_Value* MaxWaitP,
                         const std::atomic<bool>* CancelP) const
{
    const int64_t Target = QmfUsec::FromClamped(AbsTime);
    const int64_t Deadline = RealDeadline(MaxWaitP);
    for (;;) {
        // Taken before the checks below, so that a Raise between them and the sleep is not missed.
        const uint64_t Generation = CQmfClockSignal::Instance().Generation();
        if (Cancelled(CancelP)) return false;
        // CurrentTime does not attach, so without this a clock that failed to attach earlier would
        // read as zero for the whole wait.
        AttachIfNeeded();
        const int64_t Now = QmfUsec::FromClamped(CurrentTime());
        if (Now >= Target) return true;
        // The cap makes the loop read the clock again at intervals, even when the target is far
        // off.
        const int64_t Sleep = std::min(RealSleepUsec(Target - Now), MaxSleepTimeUsec);
        if (!WaitStep(Generation, Sleep, Deadline)) return false;
    }
}

bool CQmfTime::WaitForTimeValid(const ACE_Time_Value* MaxWaitP,
                                const std::atomic<bool>* CancelP) const
{
    const int64_t Deadline = RealDeadline(MaxWaitP);
    for (;;) {
        const uint64_t Generation = CQmfClockSignal::Instance().Generation();
        if (Cancelled(CancelP)) return false;
        if (State() == QmfTimeState::TimeValid) return true;
        // The short poll also notices an update that came without a Raise in this process.
        if (!WaitStep(Generation, ValidPollUsec, Deadline)) return false;
    }
}

// Call this after setting a cancel flag; otherwise a waiter sees the flag only when its current
// sleep ends.
void CQmfTime::WakeWaiters()
{
    CQmfClockSignal::Instance().Raise();
}

uint32_t CQmfTime::AccuracyInMsec() const
{
    const GlobalData* DataP = Data();
    return DataP ? Load(DataP->AccuracyInMsec) : 0;
}

void CQmfTime::AccuracyInMsec(uint32_t Accuracy)
{
    QMF_ASSERT(m_Writer);
    ACE_Guard<ACE_Thread_Mutex> Guard(m_Lock);
    // Kept in the object as well, so that a writer attaching later publishes it after clearing the
    // shared state.
    m_Accuracy = Accuracy;
    if (GlobalData* DataP = Data()) Store(DataP->AccuracyInMsec, Accuracy);
}

uint64_t CQmfTime::NumUpdates() const
{
    const GlobalData* DataP = Data();
    return DataP ? Load(DataP->UpdateCount) : 0;
}

int32_t CQmfTime::UtcOffset() const
{
    const GlobalData* DataP = Data();
    return DataP ? Load(DataP->UtcOffset) : 0;
}

void CQmfTime::UtcOffset(int32_t Val)
{
    if (GlobalData* DataP = Data()) Store(DataP->UtcOffset, Val);
}

CQmfTime::GpsTypeCode CQmfTime::GpsType() const
{
    const GlobalData* DataP = Data();
    return DataP ? Load(DataP->GpsType) : 0;
}

void CQmfTime::GpsType(GpsTypeCode Code)
{
    if (GlobalData* DataP = Data()) Store(DataP->GpsType, Code);
}

CQmfTime::GlobalData* CQmfTime::OpenSection() const
{
    return nullptr;
}

// LocalEpoch is a constant shift, so it cancels out when Set subtracts this value and CurrentTime
// adds it back.
int64_t CQmfTime::LocalUsec() const
{
    return CQmfClockSignal::MonotonicUsec() + QmfUsec::LocalEpoch;
}

// A sleep may end early, for example on a signal, so the remainder is computed from a fixed end
// and slept again. The product is widened first: 5000000 ms is 5000000000 microseconds, too many
// for 32 bits.
void QmfSleep(uint32_t MsInterval)
{
    const int64_t End = CQmfClockSignal::MonotonicUsec() + int64_t(MsInterval) * 1000;
    for (int64_t Left = int64_t(MsInterval) * 1000; Left > 0;
         Left = End - CQmfClockSignal::MonotonicUsec()) {
        ACE_OS::sleep(QmfUsec::To(Left));
    }
}
