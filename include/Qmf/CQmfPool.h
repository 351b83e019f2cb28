// The abstract pool with its live statistics, the block header shared by every pool kind, and the
// pool factories.
#pragma once

#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>

// The word immediately before every block a pool hands out names the pool kind.
enum QmfPoolMagic : uint32_t
{
    QmfPool_Malloc = 0xDABBFED0,
    QmfPool_Buffer = 0xDABBFED1,
    QmfPool_LinSeg = 0xDABBFED2,
};

// Every block is preceded by a 16-byte header: the word before the data is the magic, the one
// before it the size the holder asked for; the first 8 bytes belong to the pool kind.
constexpr uint32_t QmfPoolHeadSize = 16;

constexpr uint64_t QmfPoolRound8(uint64_t Len)
{
    return (Len + 7) & ~uint64_t(7);
}

class CQmfPool : public virtual CQmfVRefObj
{
public:
    // Counters a reader takes as one consistent copy (Status::Get).
    struct DataSet
    {
        uint32_t Free;       // bytes still available
        uint32_t Unavail;    // bytes lost to headers, padding and rounding
        uint32_t Used;       // bytes requested by the current holders
        uint32_t Collisions; // failed compare-and-exchange attempts
        uint64_t Mallocs;
        uint64_t MallocFails;
        uint64_t Frees;
    };

    // One flat record; writers bracket every update with Lock/Release and change the counters by
    // atomic additions, so readers never block them.
    struct Status
    {
        char Name[64];
        char Type[16];
        uint32_t Writers;  // updates in progress
        uint32_t Sequence; // incremented at the start of every update
        uint32_t MaxChunk;
        uint32_t TotalSpace;
        uint32_t Overhead;
        uint8_t DebugPrintfs;
        DataSet Data;

        void Lock();
        void Release();
        // Copies Data as it stood between two updates; false if no such moment was seen within
        // SpinCnt attempts.
        bool Get(DataSet* DstP, uint32_t SpinCnt) const;

        // Moves the adjacent counters Free and Unavail by one atomic addition. Free must neither
        // drop below 0 nor exceed 0xFFFFFFFF on the way, so no carry crosses into Unavail.
        void MoveFreeUnavail(int32_t FreeDelta, int32_t UnavailDelta);
        // One more refused allocation; Contended counts the increment's retries as collisions.
        void CountRefusal(bool Contended);
        void Add(uint32_t* CounterP, uint32_t Amount);
        void Sub(uint32_t* CounterP, uint32_t Amount);
        uint32_t Read(const uint32_t* CounterP) const;
    };

    // Supplies the status block a pool is to keep its statistics in, or null for the pool's own.
    class CStatusMap : public virtual CQmfVRefObj
    {
    public:
        virtual Status* StatusP(const char* NameP, const char* TypeP) = 0;
    };

    // Data address, or null when the pool refuses.
    virtual void* Malloc(uint32_t Size) = 0;

    // Returns a block of any pool kind to its pool; null does nothing.
    static void Free(void* DataP);
    // The size its holder asked for.
    static uint32_t Size(const void* DataP);

    Status* StatusP() const { return m_StatusP; }
    const char* Name() const { return m_StatusP->Name; }

protected:
    // The status block in use is zero-filled and named here; the kind fills in its figures.
    // The pool joins the list of live pools (QmfPoolSnapshot) here and leaves it on destruction.
    CQmfPool(const char* NameP, const char* TypeP, CStatusMap* MapP, bool Track);
    ~CQmfPool() override;

    Status m_Status;
    Status* m_StatusP;
    TQmfRef<CStatusMap> m_MapP;
};

// A buffer pool: BufCount buffers of BufSize bytes, all allocated here (std::bad_alloc when the
// memory cannot be had).
TQmfRef<CQmfPool> QmfCreateBufferPool(uint32_t BufSize, uint32_t BufCount, bool Swappable = false,
                                      const char* NameP = nullptr,
                                      CQmfPool::CStatusMap* MapP = nullptr, bool Track = false);
// A heap pool that refuses once MaxSpace requested bytes are outstanding (0: no limit).
TQmfRef<CQmfPool> QmfCreateMallocPool(uint32_t MaxSpace, bool Swappable = false,
                                      const char* NameP = nullptr,
                                      CQmfPool::CStatusMap* MapP = nullptr, bool Track = false);
// A pool cutting segments one after another out of buffers of NetBufSize bytes, TotSize in all.
TQmfRef<CQmfPool> QmfCreateLinSegPool(uint32_t NetBufSize, uint32_t TotSize, bool Swappable = false,
                                      const char* NameP = nullptr,
                                      CQmfPool::CStatusMap* MapP = nullptr, bool Track = false);

// Plain heap allocation and release.
void* QmfMalloc(size_t Size, bool Swappable = false);
void QmfFree(void* BufP);
