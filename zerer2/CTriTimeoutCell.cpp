// The time-out cell hands its firing to the wheel that owns it.
#include "ZerER/CTriTimeoutCell.h"

#include "ZerER/CTriRspWheel.h"

void CTriTimeoutCell::HandleTimeout(uint32_t)
{
    if (m_WheelP) m_WheelP->Timeout(m_Slot);
}
