// The counted base of every object shared between owners or threads.
#pragma once

#include "Qmf/QmfAtomic.h"

#include <cstdint>

// Derive from this virtually so that a class reaching it along several paths has one count.
// A new object has no holders: the first TQmfRef (or AddRef) makes the count 1.
class CQmfVRefObj
{
public:
    CQmfVRefObj() = default;
    CQmfVRefObj(const CQmfVRefObj&) : m_RefCount(0) {}
    CQmfVRefObj& operator=(const CQmfVRefObj&) { return *this; }
    virtual ~CQmfVRefObj() = default;

    void AddRef() const { QmfAtomicInc(&m_RefCount); }

    // Takes a reference only while the object still has a holder: false once the count has
    // reached zero, when the object is being deleted. Lets a registry that holds no references
    // hand out its objects safely.
    bool TryAddRef() const
    {
        uint32_t Count = __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST);
        while (Count != 0) {
            if (__atomic_compare_exchange_n(&m_RefCount, &Count, Count + 1, false, __ATOMIC_SEQ_CST,
                                            __ATOMIC_SEQ_CST))
                return true;
        }
        return false;
    }

    // The holder that drops the last reference deletes the object, on its own thread.
    void Release() const
    {
        if (!QmfAtomicDec(&m_RefCount)) delete this;
    }

    uint32_t RefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST); }

private:
    mutable uint32_t m_RefCount = 0;
};
