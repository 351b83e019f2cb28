// Tick-indexed timers: scheduling, firing and cancellation.
#include "Qmf/CQmfMitMMap.h"

CQmfMitMMapHandler::~CQmfMitMMapHandler()
{
    if (m_MapP) m_MapP->Unlink(m_Pos);
}

bool CQmfMitMMapHandler::CancelTimer()
{
    if (!m_MapP) return false;
    m_MapP->Unlink(m_Pos);
    HandleCancel();
    return true;
}

CQmfMitMMap::~CQmfMitMMap()
{
    CancelAll();
}

CQmfMitMMapHandler* CQmfMitMMap::Unlink(std::multimap<uint32_t, CQmfMitMMapHandler*>::iterator Pos)
{
    CQmfMitMMapHandler* HandlerP = Pos->second;
    m_Map.erase(Pos);
    HandlerP->m_MapP = nullptr;
    return HandlerP;
}

bool CQmfMitMMap::ScheduleTimer(CQmfMitMMapHandler* HandlerP, uint32_t IntervalNum)
{
    if (HandlerP->IsScheduled()) return false;
    // A multimap inserts behind the entries with an equal key.
    HandlerP->m_Pos = m_Map.emplace(IntervalNum, HandlerP);
    HandlerP->m_MapP = this;
    return true;
}

void CQmfMitMMap::Advance(uint32_t IntervalNum)
{
    while (!m_Map.empty() && m_Map.begin()->first <= IntervalNum) {
        Unlink(m_Map.begin())->HandleTimeout(IntervalNum);
    }
}

void CQmfMitMMap::CancelAll()
{
    while (!m_Map.empty())
        Unlink(m_Map.begin())->HandleCancel();
}
