// A single-thread actor that also receives ticks and keeps tick-indexed timers.
#pragma once

#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfMitMMap.h"
#include "Qmf/CQmfTickHandler.h"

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

protected:
    virtual void Tick(uint32_t) {}

private:
    CQmfMitMMap m_Mit;
};
