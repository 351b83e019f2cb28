// Lock-free access to the clock's shared state.
#include "qmf/CQmfTimeData.h"

#include "qmf/QmfCalendar.h"
#include "qmf/QmfUsec.h"

#include <thread>

namespace QmfTimeData {

namespace {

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

bool InRange(const CQmfTime::Stamp32& Stamp)
{
    return Stamp.Usec >= 0 && Stamp.Usec < QmfUsec::PerSec;
}

} // namespace

void Clear(CQmfTime::GlobalData& Data)
{
    const CQmfTime::TimeRec Zero{{0, 0}, {0, 0}};
    for (CQmfTime::TimeRec& Rec : Data.Records)
        StoreRecord(Rec, Zero);
    Store(Data.UpdateCount, uint64_t(0));
    Store(Data.CurrentTime, uint32_t(0));
    Store(Data.AccuracyInMsec, uint32_t(0));
    Store(Data.UtcOffset, int32_t(0));
    Store(Data.GpsType, uint32_t(0));
}

void StoreRecord(CQmfTime::TimeRec& To, const CQmfTime::TimeRec& From)
{
    StoreStamp(To.LocalStamp, From.LocalStamp);
    StoreStamp(To.Offset, From.Offset);
}

// A record is overwritten only after three further updates; the count, read before and after
// the record, shows when that may have happened, and the read is repeated. A writer that
// updates without pause can win many rounds in a row: the reader then lets it run before trying
// again, rather than giving up and reading no time at all.
bool ReadCurrent(const CQmfTime::GlobalData& Data, CQmfTime::TimeRec& Rec)
{
    for (int Attempt = 0; Attempt < 4096; ++Attempt) {
        if (Attempt % 16 == 15) std::this_thread::yield();
        const uint64_t Before = Load(Data.UpdateCount);
        if (Before == 0) return false;
        const uint32_t Index = Load(Data.CurrentTime);
        if (Index >= QMF_TIME_NUM) return false;
        LoadStamp(Data.Records[Index].LocalStamp, Rec.LocalStamp);
        LoadStamp(Data.Records[Index].Offset, Rec.Offset);
        if (Load(Data.UpdateCount) - Before < QMF_TIME_NUM - 1) {
            return InRange(Rec.LocalStamp) && InRange(Rec.Offset);
        }
    }
    return false;
}

int64_t Usec(const CQmfTime::Stamp32& Stamp)
{
    return int64_t(Stamp.Sec) * QmfUsec::PerSec + Stamp.Usec;
}

bool ToStamp(int64_t Usec, CQmfTime::Stamp32& Stamp)
{
    const int64_t Sec = QmfCalendar::FloorDiv(Usec, QmfUsec::PerSec);
    if (Sec < INT32_MIN || Sec > INT32_MAX) return false;
    Stamp.Sec = int32_t(Sec);
    Stamp.Usec = int32_t(QmfCalendar::FloorMod(Usec, QmfUsec::PerSec));
    return true;
}

} // namespace QmfTimeData
