// Tick-indexed timers: a multimap from tick number to the handlers due at that tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class CQmfMitMMap;

// A timer that can be scheduled in one map at a time. Destroying a scheduled handler removes it
// from its map without a callback.
class CQmfMitMMapHandler
{
public:
    CQmfMitMMapHandler() = default;
    CQmfMitMMapHandler(const CQmfMitMMapHandler&) = delete;
    CQmfMitMMapHandler& operator=(const CQmfMitMMapHandler&) = delete;
    virtual ~CQmfMitMMapHandler();
    virtual void HandleTimeout(uint32_t IntervalNum) = 0;
    virtual void HandleCancel() = 0;

    bool IsScheduled() const { return m_MapP != nullptr; }
    // If scheduled: removes it, calls HandleCancel() and returns true.
    bool CancelTimer();

private:
    friend class CQmfMitMMap;

    CQmfMitMMap* m_MapP = nullptr;
    std::multimap<uint32_t, CQmfMitMMapHandler*>::iterator m_Pos;
};

// Among equal tick numbers the handler scheduled first fires first. Not synchronised: an actor
// uses its map on its own thread only.
class CQmfMitMMap
{
public:
    CQmfMitMMap() = default;
    CQmfMitMMap(const CQmfMitMMap&) = delete;
    CQmfMitMMap& operator=(const CQmfMitMMap&) = delete;
    ~CQmfMitMMap();

    // False, leaving the first schedule in place, when the handler is already scheduled.
    bool ScheduleTimer(CQmfMitMMapHandler* HandlerP, uint32_t IntervalNum);

    // Fires, in order, every handler due at or before IntervalNum, including those that the
    // callbacks schedule at or before it.
    void Advance(uint32_t IntervalNum);

    // Calls HandleCancel() on every scheduled handler and empties the map. A HandleCancel that
    // schedules into this map again is a fault (the map would never empty).
    void CancelAll();

    size_t ScheduleCount() const { return m_Map.size(); }

private:
    friend class CQmfMitMMapHandler;

    CQmfMitMMapHandler* Unlink(std::multimap<uint32_t, CQmfMitMMapHandler*>::iterator Pos);

    std::multimap<uint32_t, CQmfMitMMapHandler*> m_Map;
};
