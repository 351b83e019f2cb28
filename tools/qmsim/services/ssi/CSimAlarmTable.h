// CSimAlarmTable: the simulated system's current alarms, in the order they were first raised.
// An alarm raised again keeps its place and creation time and counts one more occurrence.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Interface/SsiAlarm.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CQmfPool;

// The code of the test alarm of a level: the top bit set, the level in the low bits.
constexpr uint32_t SimTestAlarmCode(uint32_t Level)
{
    return 0x80000000u | Level;
}

class CSimAlarmTable
{
public:
    // As many alarms as one summary is declared to hold.
    static constexpr size_t MaxAlarms = SsiAlarmSummary::MaxDeclared;

    // Raises the alarm of Key at Level at time Now (seconds since 1970); *OutP is the alarm as
    // it now stands. False, with nothing changed, when the key is new and the table is full.
    bool Raise(const SsiAlarmKey& Key, uint8_t Level, uint32_t Now, SsiAlarm* OutP);
    // Removes the alarm of Key; *OutP is the alarm as it was, at level Clear and changed at Now.
    // False when there is none.
    bool Clear(const SsiAlarmKey& Key, uint32_t Now, SsiAlarm* OutP);
    const std::vector<SsiAlarm>& Alarms() const { return m_Alarms; }

private:
    std::vector<SsiAlarm> m_Alarms;
};

// A summary of Alarms in host order, from PoolP; null when the pool refuses.
TQmfRef<CSsiAlarmSummary> SimAlarmSummary(const std::vector<SsiAlarm>& Alarms, CQmfPool* PoolP);
