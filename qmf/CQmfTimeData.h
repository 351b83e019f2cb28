// Access to the clock's shared state for the clock's sources: every field is read and written
// atomically, because other threads and processes use it without locks.
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfTime.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

struct CQmfTime::Attachment
{
    GlobalData* DataP;
    uint64_t UpdatesSeen;
    TQmfRef<CQmfProcBuf> BufP; // null for a private clock
};

namespace QmfTimeData {

template <typename T> T Load(const T& Field)
{
    return __atomic_load_n(&Field, __ATOMIC_ACQUIRE);
}

template <typename T> void Store(T& Field, T Value)
{
    __atomic_store_n(&Field, Value, __ATOMIC_RELEASE);
}

// Clears the state field by field, so that readers never see a torn word.
void Clear(CQmfTime::GlobalData& Data);

void StoreRecord(CQmfTime::TimeRec& To, const CQmfTime::TimeRec& From);

// The record written last, read consistently; false when the clock was never set or the data
// does not describe a record (an index of 4 or more, microseconds out of range).
bool ReadCurrent(const CQmfTime::GlobalData& Data, CQmfTime::TimeRec& Rec);

int64_t Usec(const CQmfTime::Stamp32& Stamp);
// False when the seconds do not fit 32 bits.
bool ToStamp(int64_t Usec, CQmfTime::Stamp32& Stamp);

} // namespace QmfTimeData
