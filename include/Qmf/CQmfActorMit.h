// A single-thread actor that also receives ticks and keeps tick-indexed timers.
#pragma once

#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfMitMMap.h"
#include "Qmf/CQmfTickHandler.h"

#include <atomic>
#include <cstdint>

class CQmfActorMit : public CQmfActor1, public CQmfTickHandler
{
public:
    explicit CQmfActorMit(const char* NameP, long Flags = DefaultFlags,
                          long Priority = ACE_DEFAULT_THREAD_PRIORITY);
    ~CQmfActorMit() override;

    // Schedules a handler at an absolute tick number; on the actor's own thread only.
    bool ScheduleMit(CQmfMitMMapHandler* HandlerP, uint32_t Time);

    // Advances the timer map to Time, then calls Tick(Time).
    void _Tick(uint32_t Time) override;

    CQmfMitMMap& MitMap() { return m_Mit; }
    // Any thread: ticks handled so far, and the tick-indexed timers scheduled.
    uint64_t TicksHandled() const { return m_Ticks.load(std::memory_order_relaxed); }
    size_t TickTimersPending() const { return m_Mit.ScheduleCount(); }

protected:
    virtual void Tick(uint32_t) {}

private:
    CQmfMitMMap m_Mit;
    std::atomic<uint64_t> m_Ticks{0};
};
