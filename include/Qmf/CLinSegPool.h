// The linear segment pool: variable-size segments cut one after another out of equal buffers; a
// buffer is recycled once it ran out and its last segment came back.
#pragma once

#include "Qmf/CQmfPool.h"

#include <cstdint>

class CLinSegPool;

// One buffer of a linear segment pool. Its hold count (low half) and consumed bytes (high half)
// form one 64-bit word that changes only as a whole. The free list holds one count while the
// buffer is on it; every segment and every allocating thread working on it holds one more.
class CLinSegBuf
{
public:
    // The 16-byte header in front of every segment.
    struct LinSegHead
    {
        CLinSegBuf* BufP;
        uint32_t Size;
        uint32_t Magic;
    };

    CLinSegBuf(CLinSegPool* PoolP, uint32_t Size); // throws std::bad_alloc
    ~CLinSegBuf();
    CLinSegBuf(const CLinSegBuf&) = delete;
    CLinSegBuf& operator=(const CLinSegBuf&) = delete;

    // Adds Len to the bytes consumed; returns the amount before.
    uint32_t AdvUsed(uint32_t Len);
    void AddRef();
    // Drops a hold; the last one empties the buffer, and an empty buffer goes on the free list.
    void Release();
    // Cuts a segment, or takes the buffer off the free list and returns null when it ran out.
    void* GetSeg(uint32_t Size);

    uint32_t RefCount() const { return uint32_t(Pair()); }
    uint32_t Used() const { return uint32_t(Pair() >> 32); }
    uint32_t Size() const { return m_Size; }
    CLinSegPool* PoolP() const { return m_PoolP; }

private:
    friend class CLinSegPool;
    uint64_t Pair() const { return __atomic_load_n(&m_CountUsed, __ATOMIC_ACQUIRE); }

    uint64_t m_CountUsed = 0;
    CLinSegPool* m_PoolP;
    uint32_t m_Size;
    CLinSegBuf* m_NextP = nullptr;
    uint8_t* m_DataP;
};

class CLinSegPool : public CQmfPool
{
public:
    // ceil(TotSize / NetBufSize) buffers of NetBufSize bytes; throws std::bad_alloc.
    CLinSegPool(uint32_t NetBufSize, uint32_t TotSize, bool Swappable, const char* NameP,
                CStatusMap* MapP, bool Track);
    ~CLinSegPool() override;

    void* Malloc(uint32_t Size) override;
    static void Free(void* DataP);

    void PushFree(CLinSegBuf* BufP);
    // Takes BufP off the free list only if it is still the head.
    void PopFree(CLinSegBuf* BufP);

    uint32_t NetBufSize() const { return m_NetBufSize; }
    uint32_t BufCount() const { return m_BufCount; }
    // Buffers on the free list; meaningful only while no thread allocates or frees.
    uint32_t FreeListLength() const;

private:
    friend class CLinSegBuf;
    void DeleteBuffers();

    CLinSegBuf* m_FreeP = nullptr;
    uint32_t m_NetBufSize;
    uint32_t m_BufCount = 0;
};
