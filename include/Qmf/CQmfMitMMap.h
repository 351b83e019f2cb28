// Tick-indexed timers: an ordered map from tick number to the handlers due at that tick.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CQmfMitMMap;

// A timer that can be scheduled in one map at a time. It carries its own place in the map, so
// scheduling and cancelling allocate nothing. Destroying a scheduled handler removes it from its
// map without a callback.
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
    size_t m_Slot = 0;    // position in the map's heap
    uint32_t m_Tick = 0;  // due at this tick number
    uint64_t m_Order = 0; // among equal ticks, the earlier scheduled fires first
};

// Among equal tick numbers the handler scheduled first fires first. A binary heap of the
// scheduled handlers: scheduling and cancelling take logarithmic time and allocate only when the
// heap grows beyond the most handlers it has held. Not synchronised: an actor uses its map on
// its own thread only.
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

    // Any thread: the handlers scheduled, as the map's own thread last left them.
    size_t ScheduleCount() const { return m_Count.load(std::memory_order_relaxed); }

private:
    friend class CQmfMitMMapHandler;

    static bool Before(const CQmfMitMMapHandler* AP, const CQmfMitMMapHandler* BP);
    void Place(size_t Slot, CQmfMitMMapHandler* HandlerP);
    void SiftUp(size_t Slot);
    void SiftDown(size_t Slot);
    CQmfMitMMapHandler* Unlink(size_t Slot);

    std::vector<CQmfMitMMapHandler*> m_Heap;
    uint64_t m_Scheduled = 0;
    std::atomic<uint32_t> m_Count{0};
};
