// Alarm summaries as out-of-line data: conversion bounded by the data actually held.
#include "Interface/CSsiAlarmSummary.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfAssert.h"

#include <cstring>

namespace {

// Keeps an alarm summary in one buffer, a head with a 16-bit count and then the alarms, and
// converts it in place between XDR and host order. m_Encoded tells which order the buffer is in.
// Received data starts encoded and needs Decode before it is read; a new summary starts zeroed in
// host order and needs Encode before it is sent.
TQmfRef<CTriOda> NewSegment(uint32_t Len, CQmfPool* PoolP)
{
    CQmfSegOda* SegP = QmfPoolNew<CQmfSegOda>(PoolP, Len, PoolP);
    TQmfRef<CTriOda> OdaP(SegP);
    std::memset(SegP->DataP(), 0, Len);
    return OdaP;
}

} // namespace

CSsiAlarmSummary::CSsiAlarmSummary(TQmfRef<CTriOda> DataP) : m_DataP(DataP), m_Encoded(true)
{
    QMF_ASSERT(m_DataP != nullptr);
    // Alarms are used in place through SsiAlarm pointers, so the buffer must be aligned for them.
    QMF_ASSERT(reinterpret_cast<uintptr_t>(m_DataP->DataP()) % alignof(SsiAlarm) == 0);
}

CSsiAlarmSummary::CSsiAlarmSummary(uint32_t Capacity, CQmfPool* PoolP)
    : m_DataP(NewSegment(uint32_t(SsiAlarmSummary::SizeOf(Capacity)), PoolP)), m_Encoded(false)
{
    // The count is 16 bits: a larger summary could never be sent whole.
    QMF_ASSERT(Capacity <= 0xFFFF);
}

// Counts whole alarms only: room for two alarms and 3 bytes more gives 2. It depends on the buffer
// length, not on the count in the head.
uint32_t CSsiAlarmSummary::Capacity() const
{
    const uint32_t Len = Used();
    return Len < SsiAlarmSummary::HeadSize
               ? 0
               : uint32_t((Len - SsiAlarmSummary::HeadSize) / sizeof(SsiAlarm));
}

SsiAlarm* CSsiAlarmSummary::AlarmP(uint32_t i) const
{
    QMF_ASSERT(i < Capacity());
    return reinterpret_cast<SsiAlarm*>(DataP() + SsiAlarmSummary::HeadSize) + i;
}

// Reads the count as it stands, so it is right only in host order: an encoded 1 reads as 256 on a
// little-endian machine.
uint32_t CSsiAlarmSummary::AlarmCount() const
{
    return Used() < SsiAlarmSummary::HeadSize ? 0 : Image()->AlarmCount;
}

bool CSsiAlarmSummary::Decode()
{
    if (!m_Encoded) return true;
    if (Used() < SsiAlarmSummary::HeadSize) return false;
    const uint16_t Count = QmfByteSwap(Image()->AlarmCount);
    // Tested before anything is written, so a failed Decode leaves the data encoded and intact.
    if (SsiAlarmSummary::SizeOf(Count) > Used()) return false;
    Image()->AlarmCount = Count;
    for (uint32_t i = 0; i < Count; ++i)
        QmfFromXdr(AlarmP(i));
    m_Encoded = false;
    return true;
}

bool CSsiAlarmSummary::Encode()
{
    if (m_Encoded) return true;
    if (Used() < SsiAlarmSummary::HeadSize) return false;
    const uint16_t Count = Image()->AlarmCount;
    // The count is whatever the caller stored in the head, so it is checked against the buffer
    // before the loop trusts it.
    if (Count > Capacity()) return false;
    for (uint32_t i = 0; i < Count; ++i)
        QmfToXdr(AlarmP(i));
    Image()->AlarmCount = QmfByteSwap(Count);
    m_Encoded = true;
    return true;
}
