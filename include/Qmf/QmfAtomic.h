// Full-barrier interlocked operations on aligned words; the base of reference counts and pool
// statistics.
#pragma once

#include <cstdint>

// Tag that selects the overloads of QmfAtomicAdd/QmfAtomicSub that return nothing.
struct QmfVoidReturn_t
{
};

inline void QmfAtomicInc(uint32_t* ValP)
{
    __atomic_add_fetch(ValP, 1u, __ATOMIC_SEQ_CST);
}

// True while the new value is non-zero.
inline bool QmfAtomicDec(uint32_t* ValP)
{
    return __atomic_sub_fetch(ValP, 1u, __ATOMIC_SEQ_CST) != 0;
}

// Returns the value held before the addition; 0 adds nothing and returns the current value.
inline uint32_t QmfAtomicAdd(uint32_t* ValP, uint32_t Val)
{
    if (Val == 0) return __atomic_load_n(ValP, __ATOMIC_SEQ_CST);
    return __atomic_fetch_add(ValP, Val, __ATOMIC_SEQ_CST);
}

inline void QmfAtomicAdd(uint32_t* ValP, uint32_t Val, QmfVoidReturn_t)
{
    if (Val != 0) __atomic_add_fetch(ValP, Val, __ATOMIC_SEQ_CST);
}

inline uint32_t QmfAtomicSub(uint32_t* ValP, uint32_t Val)
{
    if (Val == 0) return __atomic_load_n(ValP, __ATOMIC_SEQ_CST);
    return __atomic_fetch_sub(ValP, Val, __ATOMIC_SEQ_CST);
}

inline void QmfAtomicSub(uint32_t* ValP, uint32_t Val, QmfVoidReturn_t)
{
    if (Val != 0) __atomic_sub_fetch(ValP, Val, __ATOMIC_SEQ_CST);
}

// Compare-and-exchange: stores NewVal only if the current value is Expected; returns the value
// found.
inline uint32_t QmfAtomicCondExc(uint32_t* ValP, uint32_t NewVal, uint32_t Expected)
{
    __atomic_compare_exchange_n(ValP, &Expected, NewVal, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Expected;
}

inline uint64_t QmfAtomicCondExc(uint64_t* ValP, uint64_t NewVal, uint64_t Expected)
{
    __atomic_compare_exchange_n(ValP, &Expected, NewVal, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Expected;
}

template <typename T> inline T* QmfAtomicCondExc(T** PtrP, T* NewVal, T* Expected)
{
    __atomic_compare_exchange_n(PtrP, &Expected, NewVal, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Expected;
}

// Increments a 64-bit statistics counter by a compare-and-exchange loop on the whole word; each
// failed attempt adds 1 to the optional contention counter.
inline void QmfAtomicInc(uint64_t* ValP, uint32_t* CollisionsP = nullptr)
{
    uint64_t Old = __atomic_load_n(ValP, __ATOMIC_SEQ_CST);
    while (!__atomic_compare_exchange_n(ValP, &Old, Old + 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
        if (CollisionsP) QmfAtomicInc(CollisionsP);
    }
}
