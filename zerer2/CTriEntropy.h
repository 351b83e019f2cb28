// Gathers clock noise on the transport task and feeds it to the SSL library's random seeding
// (not installed).
#pragma once

#include "Qmf/CQmfPoolObj.h"

#include <ace/Event_Handler.h>

#include <cstdint>

class CTriTask;

// Lives on the task thread: made there, driven by two task timers (a fast one that fills the
// 128-bit pool four bits at a time, a slow one that hands the pool to the SSL library), and
// destroyed there before the task's reactor.
class CTriEntropy : public ACE_Event_Handler, public CQmfPoolObj
{
public:
    static constexpr uint32_t PoolBits = 128;

    explicit CTriEntropy(CTriTask* TaskP);
    ~CTriEntropy() override;

    int handle_timeout(const ACE_Time_Value& Now, const void* ArgP) override;

    // Adds four bits of clock noise while the pool is not full; stops the fast timer once it is.
    void BuildEntropyA();
    // Stirs clock noise into a word of the pool.
    void BuildEntropyB();

    uint32_t FilledBits() const { return m_Filled; }
    long FastTimerId() const { return m_FastTimer; }
    long SeedTimerId() const { return m_SeedTimer; }
    const uint32_t* PoolWords() const { return m_Pool; }

private:
    uint32_t m_Pool[4];
    uint32_t m_Filled = 0;
    long m_FastTimer = -1;
    long m_SeedTimer = -1;
    CTriTask* m_TaskP;
};
