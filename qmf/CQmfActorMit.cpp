// The tick-driven actor: ticks advance its timer map on its own thread.
#include "Qmf/CQmfActorMit.h"

#include "Qmf/QmfAssert.h"

CQmfActorMit::CQmfActorMit(const char* NameP, long Flags, long Priority)
    : CQmfActor1(NameP, Flags, Priority), CQmfTickHandler(this)
{
}

CQmfActorMit::~CQmfActorMit()
{
    Shutdown(true);
}

bool CQmfActorMit::ScheduleMit(CQmfMitMMapHandler* HandlerP, uint32_t Time)
{
    QMF_ASSERT(InMyThread());
    return m_Mit.ScheduleTimer(HandlerP, Time);
}

void CQmfActorMit::_Tick(uint32_t Time)
{
    m_Ticks.fetch_add(1, std::memory_order_relaxed);
    m_Mit.Advance(Time);
    Tick(Time);
}
