// A standard-container allocator that takes its memory from a pool.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Each allocator holds a counted reference to one pool; copies and rebound forms share that pool,
// so a container's node allocator draws on the same memory as the allocator it was given.
template <typename T> class TQmfPoolAlloc
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    template <typename U> struct rebind
    {
        using other = TQmfPoolAlloc<U>;
    };

    // A null pool gets an unnamed malloc pool without limit of its own.
    explicit TQmfPoolAlloc(CQmfPool* PoolP = nullptr, bool Swappable = false)
        : m_PoolP(PoolP ? TQmfRef<CQmfPool>(PoolP) : QmfCreateMallocPool(0, Swappable))
    {
    }
    TQmfPoolAlloc(const TQmfPoolAlloc& Other) = default;
    template <typename U> TQmfPoolAlloc(const TQmfPoolAlloc<U>& Other) : m_PoolP(Other.PoolP()) {}

    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }

    // A refusal becomes std::bad_alloc, so a container never sees a null block.
    T* allocate(size_t Count)
    {
        // Checked before the multiplication, because the byte count is narrowed to 32 bits for
        // Malloc and an oversized request would wrap to a small block.
        if (Count > max_size()) throw std::bad_alloc();
        void* DataP = m_PoolP->Malloc(uint32_t(Count * sizeof(T)));
        if (!DataP) throw std::bad_alloc();
        return static_cast<T*>(DataP);
    }
    // The static Free gets only the block, so the element count is ignored.
    void deallocate(T* DataP, size_t) { CQmfPool::Free(DataP); }

    size_t max_size() const
    {
        // For a 24-byte T this gives 178956970 elements, or 4294967280 bytes, which still fits in
        // 32 bits.
        size_t Max = size_t(0xFFFFFFFF) / sizeof(T);
        return Max ? Max : 1;
    }

    template <typename U, typename... Args> void construct(U* ObjP, Args&&... ArgsV)
    {
        ::new (static_cast<void*>(ObjP)) U(std::forward<Args>(ArgsV)...);
    }
    template <typename U> void destroy(U* ObjP) { ObjP->~U(); }

    template <typename U> bool operator==(const TQmfPoolAlloc<U>& Other) const
    {
        // Two allocators built without a pool own separate ones and compare unequal, so move
        // assignment between their containers moves the elements singly instead of taking over the
        // storage.
        return m_PoolP.Get() == Other.PoolP().Get();
    }
    template <typename U> bool operator!=(const TQmfPoolAlloc<U>& Other) const
    {
        return !(*this == Other);
    }

private:
    TQmfRef<CQmfPool> m_PoolP;
};
