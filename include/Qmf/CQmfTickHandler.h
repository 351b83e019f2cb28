// Receivers of ticks and the command that carries one tick to its receiver's actor.
#pragma once

#include "Qmf/CQmfCommand.h"

#include <cstdint>

class CQmfActor1;

// Ticks are delivered on the thread of ActorP().
class CQmfTickHandler
{
public:
    explicit CQmfTickHandler(CQmfActor1* ActorP) : m_ActorP(ActorP) {}
    virtual ~CQmfTickHandler() = default;
    virtual void _Tick(uint32_t Time) = 0;

    CQmfActor1* ActorP() const { return m_ActorP; }

private:
    CQmfActor1* m_ActorP;
};

class CQmfTickerTick : public CQmfCommand
{
public:
    CQmfTickerTick(CQmfTickHandler* HandlerP, uint32_t TickNum)
        : m_HandlerP(HandlerP), m_TickNum(TickNum)
    {
    }
    void Execute() override { m_HandlerP->_Tick(m_TickNum); }

private:
    CQmfTickHandler* m_HandlerP;
    uint32_t m_TickNum;
};
