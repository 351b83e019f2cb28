// The heap pool: blocks from the general heap with an optional limit on the bytes outstanding;
// its DefaultMalloc with a null pool is the pool-less allocation behind plain `new`.
#pragma once

#include "Qmf/CQmfPool.h"

#include <atomic>
#include <cstdint>

class CQmfBlockRing;

// A pool keeps the blocks released to it of up to ReuseMaxSize bytes (rounded to 8), for up to
// ReuseSizes different sizes and up to 32 blocks of each, and hands them out again before it
// goes to the heap: a client that makes and drops the same PDUs over and over takes nothing
// from the heap once it runs. Statistics and the limit count a reused block as a new one.
class CMallocPool : public CQmfPool
{
public:
    // The 16-byte header in front of every block; PoolP is null for a pool-less block.
    struct BufHead
    {
        CMallocPool* PoolP;
        uint32_t Size;
        uint32_t Magic;
    };

    static constexpr uint32_t NoLimit = 0xFFFFFFFF;
    static constexpr uint32_t ReuseMaxSize = 4096;
    static constexpr uint32_t ReuseSizes = 8;

    // MaxSpace 0: no limit.
    CMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP, CStatusMap* MapP, bool Track);
    ~CMallocPool() override;

    void* Malloc(uint32_t Size) override;
    // The allocation behind every block: round8(Size) + 16 bytes (a kept block of the pool, or
    // from the heap), data filled with 0x55.
    static void* DefaultMalloc(uint32_t Size, CMallocPool* PoolP);
    static void Free(void* DataP);

    uint32_t MaxSpace() const { return m_MaxSpace; }
    uint32_t UsedSpace() const { return __atomic_load_n(&m_Used, __ATOMIC_SEQ_CST); }
    // Blocks taken from the heap so far by every malloc pool and the pool-less allocation.
    static uint64_t HeapBlocks();

private:
    void Trace(char Sign, const char* WhatP, uint32_t Size) const;
    // The ring of blocks of DataSize bytes, made on first use while a place is left; null when
    // blocks of this size are not kept.
    CQmfBlockRing* RingFor(uint32_t DataSize, bool Make);

    [[maybe_unused]] bool m_Swappable;
    uint32_t m_MaxSpace;
    uint32_t m_Used = 0;
    std::atomic<uint32_t> m_RingSizes[ReuseSizes] = {};
    std::atomic<CQmfBlockRing*> m_Rings[ReuseSizes] = {};
};
