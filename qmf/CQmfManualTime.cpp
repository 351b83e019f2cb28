// The hand-driven clock: a local clock held in the object.
#include "Qmf/CQmfManualTime.h"

#include "qmf/CQmfClockSignal.h"
#include "qmf/QmfUsec.h"

// Keeps local time as an atomic count of microseconds that Advance moves forward by a delta,
// refusing negative ones. AdvanceTo works out the delta from the current time and leaves the rest
// to Advance.
CQmfManualTime::CQmfManualTime(uint32_t AccuracyInMsec)
    : CQmfTime(true, nullptr, AccuracyInMsec), m_LocalUsec(QmfUsec::LocalEpoch)
{
}

CQmfManualTime::CQmfManualTime(const ACE_Time_Value& Start, uint32_t AccuracyInMsec)
    : CQmfManualTime(AccuracyInMsec)
{
    Set(Start);
}

int64_t CQmfManualTime::LocalUsec() const
{
    return m_LocalUsec.load(std::memory_order_acquire);
}

bool CQmfManualTime::Advance(const ACE_Time_Value& Delta)
{
    int64_t Usec = 0;
    if (Delta < ACE_Time_Value::zero || !QmfUsec::From(Delta, Usec)) return false;
    m_LocalUsec.fetch_add(Usec, std::memory_order_acq_rel);
    // Raised after the addition, so whoever wakes on the signal reads the new time.
    CQmfClockSignal::Instance().Raise();
    return true;
}

bool CQmfManualTime::AdvanceTo(const ACE_Time_Value& Time)
{
    // Refused until the clock has had an update.
    if (NumUpdates() == 0) return false;
    const ACE_Time_Value Now = CurrentTime();
    if (Time < Now) return false;
    return Advance(Time - Now);
}
