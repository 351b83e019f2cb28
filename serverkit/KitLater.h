// Work that the server kit does a while later on the transport thread: answers and frames held
// back on purpose, and the timers of a serving program's own schedule.
#pragma once

#include <ace/Event_Handler.h>

#include <cstdint>
#include <functional>

// Transport thread: runs Fn on the transport thread after Ms milliseconds. When the task ends
// first, Fn is dropped unrun.
void KitRunLater(uint32_t Ms, std::function<void()> Fn);

// A one-shot timer of the transport task that its owner arms again and again: at most one expiry
// waits at a time, and none runs once the timer is cancelled or destroyed. Arm, Cancel and the
// destructor run on the transport thread (the destructor also anywhere once the task has ended).
class CKitTimer : private ACE_Event_Handler
{
public:
    explicit CKitTimer(std::function<void()> Fn) : m_Fn(std::move(Fn)) {}
    ~CKitTimer() override { Cancel(); }
    CKitTimer(const CKitTimer&) = delete;
    CKitTimer& operator=(const CKitTimer&) = delete;

    // Fn runs Ms milliseconds from now, instead of at any time set before; false when the task
    // does not take the timer.
    bool Arm(uint32_t Ms);
    void Cancel();
    bool Armed() const { return m_ID != -1; }

private:
    int handle_timeout(const ACE_Time_Value&, const void*) override;
    // The task ended with the timer set.
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override;

    std::function<void()> m_Fn;
    long m_ID = -1;
};
