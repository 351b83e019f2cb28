// Work held back on reactor timers of the transport task.
#include "serverkit/KitLater.h"

#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <utility>

namespace {

// A function given to KitRunLater lives in a heap object that owns itself and is deleted by
// whichever callback comes, expiry or close. CKitTimer belongs to its owner instead and keeps m_ID
// at -1 whenever no expiry waits.
class CKitLater : public ACE_Event_Handler
{
public:
    explicit CKitLater(std::function<void()> Fn) : m_Fn(std::move(Fn)) {}
    int handle_timeout(const ACE_Time_Value&, const void*) override
    {
        m_Fn();
        delete this;
        return 0;
    }
    // The task ended with the timer still set.
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override
    {
        delete this;
        return 0;
    }

private:
    std::function<void()> m_Fn;
};

} // namespace

void KitRunLater(uint32_t Ms, std::function<void()> Fn)
{
    auto* LaterP = new CKitLater(std::move(Fn));
    // A refused timer brings no callback, so the object is deleted here and Fn is dropped unrun.
    if (Tri_TaskP()->ScheduleTimer(LaterP, nullptr, Ms, 0) == -1) delete LaterP;
}

bool CKitTimer::Arm(uint32_t Ms)
{
    Cancel();
    CTriTask* TaskP = Tri_TaskP();
    m_ID = TaskP ? TaskP->ScheduleTimer(this, nullptr, Ms, 0) : -1;
    return m_ID != -1;
}

void CKitTimer::Cancel()
{
    if (m_ID == -1) return;
    if (CTriTask* TaskP = Tri_TaskP()) TaskP->CancelTimer(m_ID);
    m_ID = -1;
}

int CKitTimer::handle_timeout(const ACE_Time_Value&, const void*)
{
    // Cleared before Fn runs, so that Fn can arm the timer again without its new ID being
    // overwritten.
    m_ID = -1;
    m_Fn();
    return 0;
}

int CKitTimer::handle_close(ACE_HANDLE, ACE_Reactor_Mask)
{
    m_ID = -1;
    return 0;
}
