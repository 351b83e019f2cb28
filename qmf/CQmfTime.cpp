// The framework clock: attaching to its data, publishing reference times, reading the current
// time and its state, and waiting on it.
#include "Qmf/CQmfTime.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfTimeVal.h"
#include "qmf/CQmfClockSignal.h"
#include "qmf/CQmfTimeData.h"
#include "qmf/QmfUsec.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_unistd.h>

#include <algorithm>
#include <climits>

using namespace QmfTimeData;
using Guard = ACE_Guard<ACE_Thread_Mutex>;

CQmfTime::CQmfTime(bool Writer, const char* TimeIdP, uint32_t AccuracyInMsec)
    : m_Writer(Writer), m_TimeId(TimeIdP ? TimeIdP : ""), m_Accuracy(AccuracyInMsec)
{
    QMF_ASSERT(m_Writer || !m_TimeId.empty());
    Guard Lock(m_Lock);
    AttachLocked();
}

CQmfTime::~CQmfTime()
{
    m_AttachP.store(nullptr, std::memory_order_release);
}

CQmfTime::GlobalData* CQmfTime::Data() const
{
    const Attachment* AttachP = Attached();
    return AttachP ? AttachP->DataP : nullptr;
}

const CQmfTime::Attachment* CQmfTime::AttachIfNeeded() const
{
    if (const Attachment* AttachP = Attached()) return AttachP;
    Guard Lock(m_Lock);
    return AttachLocked();
}

// A writer clears the data it attaches to and starts counting its updates from zero.
const CQmfTime::Attachment* CQmfTime::AttachLocked() const
{
    if (const Attachment* AttachP = Attached()) return AttachP;
    std::unique_ptr<Attachment> NewP;
    if (m_TimeId.empty()) {
        NewP.reset(new Attachment{&m_Private, 0, TQmfRef<CQmfProcBuf>()});
    } else {
        NewP = OpenSection();
    }
    if (!NewP) return nullptr;
    if (m_Writer) {
        Clear(*NewP->DataP);
        Store(NewP->DataP->AccuracyInMsec, m_Accuracy);
        m_Updates = 0;
        m_LastOffsetUsec = 0;
    }
    return Publish(std::move(NewP));
}

const CQmfTime::Attachment* CQmfTime::Publish(std::unique_ptr<Attachment> NewP) const
{
    NewP->UpdatesSeen = Load(NewP->DataP->UpdateCount);
    const Attachment* AttachP = NewP.get();
    m_Attachments.push_back(std::move(NewP));
    m_AttachP.store(AttachP, std::memory_order_release);
    return AttachP;
}

bool CQmfTime::Set(const ACE_Time_Value& CurrentTime)
{
    QMF_ASSERT(m_Writer);
    int64_t RefUsec = 0;
    if (!QmfUsec::From(CurrentTime, RefUsec)) return false;
    Guard Lock(m_Lock);
    const Attachment* AttachP = AttachLocked();
    if (!AttachP) return false;
    GlobalData& Data = *AttachP->DataP;

    const int64_t Now = LocalUsec();
    int64_t Offset = RefUsec - Now;
    // The first reference time after attaching is taken as it is: there is nothing to slew from.
    if (m_Updates != 0) {
        const int64_t Delta = Offset - m_LastOffsetUsec;
        if (Delta > MinPosFilterUsec && Delta < MaxPosFilterUsec) {
            Offset = m_LastOffsetUsec + MinPosFilterUsec;
        } else if (Delta < MaxNegFilterUsec && Delta > MinNegFilterUsec) {
            Offset = m_LastOffsetUsec + MaxNegFilterUsec;
        }
    }
    TimeRec Rec{};
    if (!ToStamp(Now, Rec.LocalStamp) || !ToStamp(Offset, Rec.Offset)) return false;

    // Record first, then its index, then the count: a reader that sees the index sees the record.
    const uint32_t Index = (Load(Data.CurrentTime) + 1) % QMF_TIME_NUM;
    StoreRecord(Data.Records[Index], Rec);
    Store(Data.CurrentTime, Index);
    Store(Data.UpdateCount, ++m_Updates);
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

ACE_Time_Value CQmfTime::CurrentTime() const
{
    const GlobalData* DataP = Data();
    TimeRec Rec{};
    if (!DataP || !ReadCurrent(*DataP, Rec)) return ACE_Time_Value::zero;
    return QmfUsec::To(LocalUsec() + Usec(Rec.Offset));
}

QmfTimeState CQmfTime::StateOf(const Attachment* AttachP) const
{
    if (!AttachP) return QmfTimeState::TimeUnknown;
    const uint64_t Count = Load(AttachP->DataP->UpdateCount);
    TimeRec Rec{};
    if (Count == 0 || Count == AttachP->UpdatesSeen || !ReadCurrent(*AttachP->DataP, Rec)) {
        return QmfTimeState::TimeUnknown;
    }
    const int64_t Age = LocalUsec() - Usec(Rec.LocalStamp);
    return Age < MaxNoUpdateUsec ? QmfTimeState::TimeValid : QmfTimeState::TimeStale;
}

QmfTimeState CQmfTime::State() const
{
    const Attachment* AttachP = AttachIfNeeded();
    const QmfTimeState Result = StateOf(AttachP);
    if (Result == QmfTimeState::TimeValid || m_Writer || !AttachP) return Result;
    FollowReplacedSection();
    return StateOf(Attached());
}

// Sleeps up to SleepUsec, or less when a clock changes or the real-time deadline comes; false
// once the deadline has passed.
bool CQmfTime::WaitStep(uint64_t Generation, int64_t SleepUsec, int64_t DeadlineUsec) const
{
    const int64_t Now = CQmfClockSignal::MonotonicUsec();
    if (Now >= DeadlineUsec) return false;
    CQmfClockSignal::Instance().WaitChange(Generation, std::min(SleepUsec, DeadlineUsec - Now));
    return true;
}

namespace {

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

bool CQmfTime::WaitUntil(const ACE_Time_Value& AbsTime, const ACE_Time_Value* MaxWaitP,
                         const std::atomic<bool>* CancelP) const
{
    const int64_t Target = QmfUsec::FromClamped(AbsTime);
    const int64_t Deadline = RealDeadline(MaxWaitP);
    for (;;) {
        const uint64_t Generation = CQmfClockSignal::Instance().Generation();
        if (Cancelled(CancelP)) return false;
        AttachIfNeeded();
        const int64_t Now = QmfUsec::FromClamped(CurrentTime());
        if (Now >= Target) return true;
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
        if (!WaitStep(Generation, ValidPollUsec, Deadline)) return false;
    }
}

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
    Guard Lock(m_Lock);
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

int64_t CQmfTime::LocalUsec() const
{
    return CQmfClockSignal::MonotonicUsec() + QmfUsec::LocalEpoch;
}

void QmfSleep(uint32_t MsInterval)
{
    const int64_t End = CQmfClockSignal::MonotonicUsec() + int64_t(MsInterval) * 1000;
    for (int64_t Left = int64_t(MsInterval) * 1000; Left > 0;
         Left = End - CQmfClockSignal::MonotonicUsec()) {
        ACE_OS::sleep(QmfUsec::To(Left));
    }
}
