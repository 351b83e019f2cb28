// The heap pool: blocks from the general heap with an optional limit on the bytes outstanding;
// its DefaultMalloc with a null pool is the pool-less allocation behind plain `new`.
#pragma once

#include "Qmf/CQmfPool.h"

#include <cstdint>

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

    // MaxSpace 0: no limit.
    CMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP, CStatusMap* MapP, bool Track);

    void* Malloc(uint32_t Size) override;
    // The heap allocation behind every block: round8(Size) + 16 bytes, data filled with 0x55.
    static void* DefaultMalloc(uint32_t Size, CMallocPool* PoolP);
    static void Free(void* DataP);

    uint32_t MaxSpace() const { return m_MaxSpace; }
    uint32_t UsedSpace() const { return __atomic_load_n(&m_Used, __ATOMIC_SEQ_CST); }

private:
    void Trace(char Sign, const char* WhatP, uint32_t Size) const;

    bool m_Swappable;
    uint32_t m_MaxSpace;
    uint32_t m_Used = 0;
};
