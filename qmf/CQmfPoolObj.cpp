// Allocation functions of pool objects.
#include "Qmf/CQmfPoolObj.h"

#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/QmfAssert.h"

#include <cstdint>
#include <cstdio>

namespace {

// Marks a pool argument that was never set.
CQmfPool* const UnsetPool = reinterpret_cast<CQmfPool*>(uintptr_t(0x87654321));

// Never returns null: a refusal by the pool is reported and becomes std::bad_alloc.
void* FromPool(size_t Size, CQmfPool* PoolP)
{
    QMF_ASSERT(PoolP != nullptr && PoolP != UnsetPool);
    // The pool takes a 32-bit size, so a larger one counts as a refusal; cut down, 0x100000010
    // would ask for only 16 bytes.
    void* DataP = Size <= UINT32_MAX ? PoolP->Malloc(uint32_t(Size)) : nullptr;
    if (!DataP) {
        QmfErrorLine(" NEW failed for CQmfPoolObject %s\n", PoolP->Name());
        throw std::bad_alloc();
    }
    return DataP;
}

void* Default(size_t Size) noexcept
{
    return Size <= UINT32_MAX ? CMallocPool::DefaultMalloc(uint32_t(Size), nullptr) : nullptr;
}

void* DefaultOrThrow(size_t Size)
{
    void* DataP = Default(Size);
    if (!DataP) {
        QmfErrorLine(" NEW failed for Malloc \n");
        throw std::bad_alloc();
    }
    return DataP;
}

} // namespace

void* CQmfPoolObj::operator new(size_t Size, CQmfPool* PoolP)
{
    return FromPool(Size, PoolP);
}

void* CQmfPoolObj::operator new[](size_t Size, CQmfPool* PoolP)
{
    return FromPool(Size, PoolP);
}

void* CQmfPoolObj::operator new(size_t Size)
{
    return DefaultOrThrow(Size);
}

void* CQmfPoolObj::operator new[](size_t Size)
{
    return DefaultOrThrow(Size);
}

// Returns null on failure instead of throwing, and the new expression then skips the constructor.
void* CQmfPoolObj::operator new(size_t Size, const std::nothrow_t&) noexcept
{
    return Default(Size);
}

void* CQmfPoolObj::operator new[](size_t Size, const std::nothrow_t&) noexcept
{
    return Default(Size);
}

// No pool has to be named here: CQmfPool::Free finds it from the magic before the block, whichever
// operator new supplied it.
void CQmfPoolObj::operator delete(void* ObjP) noexcept
{
    CQmfPool::Free(ObjP);
}

void CQmfPoolObj::operator delete[](void* ObjP) noexcept
{
    CQmfPool::Free(ObjP);
}

// Runs when a constructor throws after new with a pool argument. The pool is ignored, as the block
// itself tells where it belongs.
void CQmfPoolObj::operator delete(void* ObjP, CQmfPool*) noexcept
{
    CQmfPool::Free(ObjP);
}

void CQmfPoolObj::operator delete[](void* ObjP, CQmfPool*) noexcept
{
    CQmfPool::Free(ObjP);
}

void CQmfPoolObj::operator delete(void* ObjP, const std::nothrow_t&) noexcept
{
    CQmfPool::Free(ObjP);
}

void CQmfPoolObj::operator delete[](void* ObjP, const std::nothrow_t&) noexcept
{
    CQmfPool::Free(ObjP);
}
