// The time-out of one pending request, scheduled in the transport task's tick timer map.
#pragma once

#include "Qmf/CQmfMitMMap.h"

#include <cstdint>

class CTriRspWheel;

// Each response wheel owns one cell per slot of its pending table; a cell is scheduled at the
// request's deadline tick while its slot waits.
class CTriTimeoutCell : public CQmfMitMMapHandler
{
public:
    CTriTimeoutCell() = default;
    void Bind(CTriRspWheel* WheelP, uint32_t Slot)
    {
        m_WheelP = WheelP;
        m_Slot = Slot;
    }

    void HandleTimeout(uint32_t IntervalNum) override;
    void HandleCancel() override {}

    uint32_t Slot() const { return m_Slot; }

private:
    CTriRspWheel* m_WheelP = nullptr;
    uint32_t m_Slot = 0;
};
