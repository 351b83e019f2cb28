// Work held back on a reactor timer of the transport task.
#include "serverkit/KitLater.h"

#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <ace/Event_Handler.h>

#include <utility>

namespace {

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
    if (Tri_TaskP()->ScheduleTimer(LaterP, nullptr, Ms, 0) == -1) delete LaterP;
}
