// The base of pool-allocated classes: `new` takes its memory from a pool (or the pool-less
// default allocation), and every `delete` returns it to wherever it came from.
#pragma once

#include <cstddef>
#include <new>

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
