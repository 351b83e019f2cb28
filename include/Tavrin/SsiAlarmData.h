// AlarmKey and SsiAlarmData: an alarm's key (code, module, location) and one alarm as the system
// status client reports it.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SsiEnumerations.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// Plain values without setters: a key names one alarm, for instance to SsiClient::ClearAlarm, and
// SsiAlarmData keeps its own copy of that key beside the alarm's level, times and count. The
// constructors check no ranges.
class AlarmKey
{
public:
    AlarmKey(int64_t code, ModuleType module, int64_t location)
        : m_Code(code), m_Module(module), m_Location(location)
    {
    }

    int64_t Code() const noexcept { return m_Code; }
    ModuleType Module() const noexcept { return m_Module; }
    int64_t Location() const noexcept { return m_Location; }

    friend bool operator==(const AlarmKey& A, const AlarmKey& B) noexcept
    {
        // Compares all 64 bits, so code 0xFFFFFFFF read by GetCurrentAlarms (4294967295) differs
        // from the same code in AlarmEvent (-1).
        return A.m_Code == B.m_Code && A.m_Module == B.m_Module && A.m_Location == B.m_Location;
    }
    friend bool operator!=(const AlarmKey& A, const AlarmKey& B) noexcept { return !(A == B); }

private:
    int64_t m_Code;
    ModuleType m_Module;
    int64_t m_Location;
};

// Timestamps are the server's 32-bit time values as received.
class SsiAlarmData
{
public:
    SsiAlarmData(AlarmKey key, SsiAlarmLevel level, int64_t createTimestamp,
                 int64_t changeTimestamp, int64_t count)
        : m_Key(key), m_Level(level), m_CreateTimestamp(createTimestamp),
          m_ChangeTimestamp(changeTimestamp), m_Count(count)
    {
    }

    // The reference points into this object; copy the key to keep it longer than the alarm.
    const AlarmKey& Key() const noexcept { return m_Key; }
    SsiAlarmLevel Level() const noexcept { return m_Level; }
    int64_t CreateTimestamp() const noexcept { return m_CreateTimestamp; }
    int64_t ChangeTimestamp() const noexcept { return m_ChangeTimestamp; }
    int64_t Count() const noexcept { return m_Count; }

private:
    AlarmKey m_Key;
    SsiAlarmLevel m_Level;
    // Signedness depends on the source: 0x80000000 is 2147483648 from GetCurrentAlarms but
    // -2147483648 from AlarmEvent.
    int64_t m_CreateTimestamp;
    int64_t m_ChangeTimestamp;
    int64_t m_Count;
};

} // namespace Tavrin::QuillmorDotNet
