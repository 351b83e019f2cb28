// The simulator's alarm table and the summaries made from it.
#include "qmsim/services/ssi/CSimAlarmTable.h"

#include "Qmf/CQmfPool.h"

#include <algorithm>
#include <new>

// The key is searched for linearly, so there is at most one entry per key. Raised at 100 and again
// at 160, an alarm has CreateTime 100, ChangeTime 160 and one more in Count.
bool CSimAlarmTable::Raise(const SsiAlarmKey& Key, uint8_t Level, uint32_t Now, SsiAlarm* OutP)
{
    auto It = std::find_if(m_Alarms.begin(), m_Alarms.end(),
                           [&](const SsiAlarm& A) { return A.Key == Key; });
    if (It == m_Alarms.end()) {
        // Tested before anything is altered, and only for a new key: a full table still takes
        // repeats of alarms it holds.
        if (m_Alarms.size() >= MaxAlarms) return false;
        SsiAlarm New{};
        New.Key = Key;
        New.CreateTime = Now;
        m_Alarms.push_back(New);
        // push_back may move the vector's storage, which makes the old iterator invalid, so it is
        // taken anew.
        It = m_Alarms.end() - 1;
    }
    It->Level = Level;
    It->Count += 1;
    It->ChangeTime = Now;
    *OutP = *It;
    return true;
}

bool CSimAlarmTable::Clear(const SsiAlarmKey& Key, uint32_t Now, SsiAlarm* OutP)
{
    const auto It = std::find_if(m_Alarms.begin(), m_Alarms.end(),
                                 [&](const SsiAlarm& A) { return A.Key == Key; });
    if (It == m_Alarms.end()) return false;
    *OutP = *It;
    // Only the caller's copy gets level Clear; the entry itself goes.
    OutP->Level = SsiLevel_Clear;
    OutP->ChangeTime = Now;
    m_Alarms.erase(It);
    return true;
}

TQmfRef<CSsiAlarmSummary> SimAlarmSummary(const std::vector<SsiAlarm>& Alarms, CQmfPool* PoolP)
{
    // Bounds the loop below and the 16-bit AlarmCount; alarms past the limit are left out.
    const auto Count = uint32_t(std::min(Alarms.size(), CSimAlarmTable::MaxAlarms));
    TQmfRef<CSsiAlarmSummary> SummaryP;
    try {
        SummaryP = QmfPoolNew<CSsiAlarmSummary>(PoolP, Count, PoolP);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (uint32_t i = 0; i < Count; ++i)
        *SummaryP->AlarmP(i) = Alarms[i];
    SummaryP->Image()->AlarmCount = uint16_t(Count);
    return SummaryP;
}
