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

    // The holder that drops the last reference deletes the object, on its own thread.
    void Release() const
    {
        if (!QmfAtomicDec(&m_RefCount)) delete this;
    }

    uint32_t RefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST); }

private:
    mutable uint32_t m_RefCount = 0;
};
