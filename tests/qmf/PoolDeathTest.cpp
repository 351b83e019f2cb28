// Fatal consistency failures of the pools: blocks returned to the wrong kind, unknown magic,
// pools torn down with blocks out, and unset pool arguments.
#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfPoolObj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

namespace {

// The assertion lines go to standard output; the death test reads standard error.
void StdoutToStderr()
{
    // Called inside the death statements, which run in a child process, so the test's own standard
    // output stays as it was.
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Used where only the fact of a failed assertion matters; file and line are left open so that
// moving code does not break the tests.
const char* const AssertLine = "ASSERT: file .*, line [0-9]+ failed for";

TEST(PoolDeathTest, UnknownMagic)
{
    // Element 3 is the word directly in front of &Fake[4], where a pool keeps its magic, and its
    // value belongs to none of the pool kinds.
    uint32_t Fake[8] = {0, 0, 0, 0x12345678, 0, 0, 0, 0};
    EXPECT_DEATH(
        {
            StdoutToStderr();
            CQmfPool::Free(&Fake[4]);
        },
        "unknown pool magic");
    EXPECT_DEATH(
        {
            StdoutToStderr();
            CQmfPool::Size(&Fake[4]);
        },
        AssertLine);
}

TEST(PoolDeathTest, BlockGivenToAnotherKind)
{
    TQmfRef<CQmfPool> BufferP = QmfCreateBufferPool(32, 2);
    TQmfRef<CQmfPool> MallocP = QmfCreateMallocPool(0);
    TQmfRef<CQmfPool> LinearP = QmfCreateLinSegPool(256, 256);
    // Allocated outside the death statements, so the failing release in a child leaves these
    // blocks intact and they can be given back normally at the end.
    void* FromBuffer = BufferP->Malloc(8);
    void* FromMalloc = MallocP->Malloc(8);
    void* FromLinear = LinearP->Malloc(8);
    // CQmfPool::Free would pick the right kind by the magic. Calling one kind's Free directly
    // bypasses that choice, so each kind must check the magic itself.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            CMallocPool::Free(FromBuffer);
        },
        "Magic == QmfPool_Malloc");
    EXPECT_DEATH(
        {
            StdoutToStderr();
            CBufferPool::Free(FromLinear);
        },
        "Magic == QmfPool_Buffer");
    EXPECT_DEATH(
        {
            StdoutToStderr();
            CLinSegPool::Free(FromMalloc);
        },
        "Magic == QmfPool_LinSeg");
    CQmfPool::Free(FromBuffer);
    CQmfPool::Free(FromMalloc);
    CQmfPool::Free(FromLinear);
}

TEST(PoolDeathTest, ForgedBufferHeader)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(32, 2);
    void* DataP = PoolP->Malloc(8);
    // Only the index is changed and the magic stays valid, so the release does reach the buffer
    // pool. There the head no longer matches its own position and the ownership check must stop
    // it.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            (static_cast<CBufferPool::BufHead*>(DataP) - 1)->SelfIdx ^= 1;
            CQmfPool::Free(DataP);
        },
        "Owns");
    // The head was altered only in the child, so here the block is still good.
    CQmfPool::Free(DataP);
}

TEST(PoolDeathTest, PoolTornDownWithBlocksOut)
{
    // Made with plain new and deleted directly, because the block that is out holds a reference
    // and counted pointers would keep the pool from being destroyed at all.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            auto* PoolP = new CBufferPool(32, 2, false, "torn", nullptr, false);
            PoolP->Malloc(8);
            delete PoolP;
        },
        "Back == m_BufCount");
    // Here the failing check is on a reference count: the block still out keeps its buffer's count
    // above the 1 that destruction expects.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            auto* PoolP = new CLinSegPool(256, 256, false, "torn", nullptr, false);
            PoolP->Malloc(8);
            delete PoolP;
        },
        "RefCount\\(\\) == 1");
}

// Adds nothing; it only gives the operator new inherited from CQmfPoolObj, which takes a pool,
// something to allocate.
struct Obj : CQmfPoolObj
{
};

TEST(PoolDeathTest, UnsetPoolArgument)
{
    // A null pool must end in an assertion and not quietly fall back to the heap.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            new (static_cast<CQmfPool*>(nullptr)) Obj;
        },
        AssertLine);
    // A pointer that is not null but was never set to a pool has to be refused as well, so a null
    // check alone is not enough.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            new (reinterpret_cast<CQmfPool*>(uintptr_t(0x87654321))) Obj;
        },
        AssertLine);
}

} // namespace
