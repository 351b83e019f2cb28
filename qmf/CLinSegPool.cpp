// The linear segment pool and its buffers: segments are cut by one atomic addition; counts on
// each buffer keep it from being emptied while anyone still works on it.
#include "Qmf/CLinSegPool.h"

#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Cuts segments of varying size from fixed-size buffers kept on a lock-free list. Malloc holds the
// head buffer while GetSeg cuts from it; a buffer that has run out leaves the list and Malloc
// tries the next head. Each live segment holds its buffer and the pool until Free. m_CountUsed
// keeps the used bytes in its upper 32 bits and the holds in its lower 32, so Release can drop the
// last hold and reset the used bytes in one step before the buffer returns to the list.
constexpr uint64_t UsedUnit = uint64_t(1) << 32;

uint32_t SegmentLength(uint32_t Size)
{
    return uint32_t(QmfPoolRound8(uint64_t(Size) + QmfPoolHeadSize));
}

} // namespace

CLinSegBuf::CLinSegBuf(CLinSegPool* PoolP, uint32_t Size) : m_PoolP(PoolP), m_Size(Size)
{
    m_DataP = static_cast<uint8_t*>(std::malloc(uint64_t(Size) + 8));
    if (!m_DataP) throw std::bad_alloc();
}

CLinSegBuf::~CLinSegBuf()
{
    std::free(m_DataP);
}

// Returns the used bytes before the addition, which is where the caller's own range starts: with
// 64 used and Len 32 it returns 64 and leaves 96. Concurrent callers thus get separate ranges.
uint32_t CLinSegBuf::AdvUsed(uint32_t Len)
{
    return uint32_t(__atomic_fetch_add(&m_CountUsed, Len * UsedUnit, __ATOMIC_ACQ_REL) >> 32);
}

void CLinSegBuf::AddRef()
{
    __atomic_fetch_add(&m_CountUsed, 1, __ATOMIC_ACQ_REL);
}

void CLinSegBuf::Release()
{
    uint64_t Old = __atomic_load_n(&m_CountUsed, __ATOMIC_ACQUIRE);
    uint64_t New;
    uint32_t Fails = 0;
    for (;;) {
        // The last hold empties the buffer and becomes the free list's hold.
        New = uint32_t(Old) == 1 ? 1 : Old - 1;
        // A failed exchange reloads Old, so the next round decides afresh whether this is the last
        // hold.
        if (__atomic_compare_exchange_n(&m_CountUsed, &Old, New, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            break;
        ++Fails;
    }
    CQmfPool::Status* S = m_PoolP->StatusP();
    S->Add(&S->Data.Collisions, Fails);
    // Only the emptying branch leaves zero used bytes, because Malloc advances them before
    // dropping a hold on an empty buffer.
    if ((New >> 32) == 0) m_PoolP->PushFree(this);
}

void* CLinSegBuf::GetSeg(uint32_t Size)
{
    uint32_t Need = SegmentLength(Size);
    uint32_t Old = AdvUsed(Need);
    // The range is claimed before it is checked, and a failed claim is not undone. With m_Size
    // 128, Old 112 and Need 24 the end would be 136, so the buffer is retired with 16 bytes
    // unused.
    if (uint64_t(Old) + Need > m_Size) {
        m_PoolP->PopFree(this);
        return nullptr;
    }
    // This hold belongs to the segment and lasts until Free; the caller's own hold is separate.
    AddRef();
    auto* HeadP = reinterpret_cast<LinSegHead*>(m_DataP + Old);
    HeadP->BufP = this;
    HeadP->Size = Size;
    HeadP->Magic = QmfPool_LinSeg;
    return HeadP + 1;
}

CLinSegPool::CLinSegPool(uint32_t NetBufSize, uint32_t TotSize, bool, const char* NameP,
                         CStatusMap* MapP, bool Track)
    : CQmfPool(NameP, "Linear", MapP, Track), m_NetBufSize(NetBufSize)
{
    // Rounds up, so TotSize 1000 with NetBufSize 400 gives three buffers. A NetBufSize of 0 gives
    // none instead of dividing by zero.
    uint32_t Count = NetBufSize ? uint32_t((uint64_t(TotSize) + NetBufSize - 1) / NetBufSize) : 0;
    try {
        for (; m_BufCount < Count; ++m_BufCount) {
            auto* BufP = new CLinSegBuf(this, NetBufSize);
            PushFree(BufP);
            // This is the free list's hold, which PopFree drops.
            BufP->AddRef();
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the buffers made so far are
        // deleted here.
        DeleteBuffers();
        throw;
    }
    Status* S = m_StatusP;
    S->TotalSpace = m_BufCount * NetBufSize;
    S->Overhead = uint32_t(m_BufCount * (sizeof(CLinSegBuf) + 8) + sizeof(CLinSegPool));
    S->Data.Free = S->TotalSpace;
}

CLinSegPool::~CLinSegPool()
{
    uint32_t Found = 0;
    for (CLinSegBuf* BufP = m_FreeP; BufP; BufP = BufP->m_NextP, ++Found)
        QMF_ASSERT(BufP->RefCount() == 1);
    // A buffer absent from the list still has a segment or a worker holding it.
    QMF_ASSERT(Found == m_BufCount);
    DeleteBuffers();
}

void CLinSegPool::DeleteBuffers()
{
    while (CLinSegBuf* BufP = m_FreeP) {
        m_FreeP = BufP->m_NextP;
        delete BufP;
    }
}

uint32_t CLinSegPool::FreeListLength() const
{
    uint32_t Count = 0;
    for (CLinSegBuf* BufP = __atomic_load_n(&m_FreeP, __ATOMIC_ACQUIRE); BufP;
         BufP = __atomic_load_n(&BufP->m_NextP, __ATOMIC_RELAXED))
        ++Count;
    return Count;
}

void CLinSegPool::PushFree(CLinSegBuf* BufP)
{
    CLinSegBuf* Old = __atomic_load_n(&m_FreeP, __ATOMIC_RELAXED);
    uint32_t Fails = 0;
    for (;;) {
        // The link is rewritten in each round, since a failed exchange has put the new head into
        // Old.
        __atomic_store_n(&BufP->m_NextP, Old, __ATOMIC_RELAXED);
        if (__atomic_compare_exchange_n(&m_FreeP, &Old, BufP, true, __ATOMIC_RELEASE,
                                        __ATOMIC_RELAXED))
            break;
        ++Fails;
    }
    m_StatusP->Add(&m_StatusP->Data.Collisions, Fails);
}

// Several callers may overrun the same buffer at once; only the one whose exchange succeeds drops
// the list's hold. A buffer that is no longer the head is left where it is.
void CLinSegPool::PopFree(CLinSegBuf* BufP)
{
    CLinSegBuf* Expected = BufP;
    // The caller holds BufP, so it cannot come back onto the list meanwhile: its link is stable
    // for as long as it stays the head.
    CLinSegBuf* NextP = __atomic_load_n(&BufP->m_NextP, __ATOMIC_RELAXED);
    if (__atomic_load_n(&m_FreeP, __ATOMIC_ACQUIRE) != BufP) return;
    if (!__atomic_compare_exchange_n(&m_FreeP, &Expected, NextP, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED))
        return;
    __atomic_store_n(&BufP->m_NextP, static_cast<CLinSegBuf*>(nullptr), __ATOMIC_RELAXED);
    // This cannot empty the buffer, as the caller still has its own hold.
    BufP->Release();
}

void* CLinSegPool::Malloc(uint32_t Size)
{
    Status* S = m_StatusP;
    // The last test catches sizes whose SegmentLength wraps in 32 bits, such as 0xFFFFFFFF, and
    // would look small.
    if (Size == 0 || SegmentLength(Size) > m_NetBufSize || Size > m_NetBufSize) {
        S->CountRefusal(true);
        return nullptr;
    }
    // On success this hold passes to the segment; on failure it is dropped again.
    AddRef();
    for (;;) {
        CLinSegBuf* BufP = __atomic_load_n(&m_FreeP, __ATOMIC_ACQUIRE);
        if (!BufP) {
            S->CountRefusal(true);
            QmfErrorLine("Malloc Failed in CLinSegPool %s\n", S->Name);
            CQmfVRefObj::Release();
            return nullptr;
        }
        // The hold keeps the buffer from being emptied while GetSeg cuts from it.
        BufP->AddRef();
        void* SegP = BufP->GetSeg(Size);
        BufP->Release();
        if (SegP) {
            uint32_t Need = SegmentLength(Size);
            S->Lock();
            QmfAtomicInc(&S->Data.Mallocs, &S->Data.Collisions);
            S->Add(&S->Data.Used, Size);
            S->Add(&S->Data.Unavail, Need - Size);
            S->Sub(&S->Data.Free, Need);
            S->Release();
            return SegP;
        }
    }
}

void CLinSegPool::Free(void* DataP)
{
    if (!DataP) return;
    auto* HeadP = static_cast<CLinSegBuf::LinSegHead*>(DataP) - 1;
    QMF_ASSERT(HeadP->Magic == QmfPool_LinSeg);
    CLinSegBuf* BufP = HeadP->BufP;
    CLinSegPool* PoolP = BufP->m_PoolP;
    // Read before BufP->Release, after which the header's memory may be handed out again.
    uint32_t Size = HeadP->Size;
    uint32_t Need = SegmentLength(Size);
    Status* S = PoolP->m_StatusP;
    S->Lock();
    QmfAtomicInc(&S->Data.Frees, &S->Data.Collisions);
    S->Sub(&S->Data.Used, Size);
    S->Sub(&S->Data.Unavail, Need - Size);
    S->Add(&S->Data.Free, Need);
    S->Release();
    BufP->Release();
    // Dropped last, because the buffer's release still uses the pool's list and statistics.
    PoolP->CQmfVRefObj::Release();
}

TQmfRef<CQmfPool> QmfCreateLinSegPool(uint32_t NetBufSize, uint32_t TotSize, bool Swappable,
                                      const char* NameP, CQmfPool::CStatusMap* MapP, bool Track)
{
    return TQmfRef<CQmfPool>(new CLinSegPool(NetBufSize, TotSize, Swappable, NameP, MapP, Track));
}
