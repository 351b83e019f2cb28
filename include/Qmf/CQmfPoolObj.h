// The base of pool-allocated classes: `new` takes its memory from a pool (or the pool-less
// default allocation), and every `delete` returns it to wherever it came from.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

class CQmfPool;

class CQmfPoolObj
{
public:
    virtual ~CQmfPoolObj() = default;

    // From PoolP, which must be a real pool; std::bad_alloc when it refuses.
    static void* operator new(size_t Size, CQmfPool* PoolP);
    static void* operator new[](size_t Size, CQmfPool* PoolP);
    // The pool-less default allocation; std::bad_alloc on failure.
    static void* operator new(size_t Size);
    static void* operator new[](size_t Size);
    // The pool-less default allocation; null on failure.
    static void* operator new(size_t Size, const std::nothrow_t&) noexcept;
    static void* operator new[](size_t Size, const std::nothrow_t&) noexcept;

    static void operator delete(void* ObjP) noexcept;
    static void operator delete[](void* ObjP) noexcept;
    static void operator delete(void* ObjP, CQmfPool* PoolP) noexcept;
    static void operator delete[](void* ObjP, CQmfPool* PoolP) noexcept;
    static void operator delete(void* ObjP, const std::nothrow_t&) noexcept;
    static void operator delete[](void* ObjP, const std::nothrow_t&) noexcept;
};

// A new T from PoolP, or from the pool-less default allocation when PoolP is null (the pool form
// of new takes real pools only); std::bad_alloc when refused.
template <typename T, typename... Args> T* QmfPoolNew(CQmfPool* PoolP, Args&&... A)
{
    return PoolP ? new (PoolP) T(std::forward<Args>(A)...) : new T(std::forward<Args>(A)...);
}
