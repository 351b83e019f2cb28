// Alarm records as the server sends them: one alarm, the summary of several, and the alarm
// levels with their names.
#pragma once

#include "Interface/SsiAlarmKey.h"
#include "Interface/SsiEnumTables.h"

#include <cstddef>
#include <cstdint>

#define SSI_LEVEL_MEMBER(Name, Value) SsiLevel_##Name = Value,
enum SsiLevel : uint32_t
{
    SSI_ALARM_LEVELS(SSI_LEVEL_MEMBER)
};
#undef SSI_LEVEL_MEMBER

// "Clear", "Info", "Minor", "Major", "Critical", "Fatal"; null for any other level.
const char* SsiLevelName(uint32_t Level);

// 28 bytes on the wire, the same layout in memory.
struct SsiAlarm
{
    SsiAlarmKey Key;
    uint8_t Level;
    uint8_t Pad[3];
    uint32_t Count; // occurrences
    uint32_t CreateTime;
    uint32_t ChangeTime;
};
static_assert(sizeof(SsiAlarm) == 28);

inline void QmfToXdr(SsiAlarm* AlarmP)
{
    QmfToXdr(&AlarmP->Key);
    QmfByteSwap(&AlarmP->Count);
    QmfByteSwap(&AlarmP->CreateTime);
    QmfByteSwap(&AlarmP->ChangeTime);
}

inline void QmfFromXdr(SsiAlarm* AlarmP)
{
    QmfToXdr(AlarmP);
}

// A count, two reserved bytes, then that many alarms. The record is declared with room for
// MaxDeclared alarms, but a received summary may hold more: it is only ever as long as its data
// (see CSsiAlarmSummary, which reaches every alarm without indexing past the declared array).
struct SsiAlarmSummary
{
    static constexpr uint32_t MaxDeclared = 1024;
    static constexpr uint32_t HeadSize = 4;

    uint16_t AlarmCount;
    uint16_t Reserved;
    SsiAlarm Alarms[MaxDeclared];

    // Bytes of a summary of Count alarms: 4 + 28 * Count.
    static constexpr uint64_t SizeOf(uint64_t Count) { return HeadSize + sizeof(SsiAlarm) * Count; }
};
static_assert(offsetof(SsiAlarmSummary, Alarms) == SsiAlarmSummary::HeadSize);
