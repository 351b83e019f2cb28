// The heap pool and the pool-less default allocation, with limit, statistics, trace lines and
// the reuse of released blocks.
#include "Qmf/CMallocPool.h"

#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "qmf/CQmfBlockRing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Header, padding and rounding of a block of Size requested bytes.
uint32_t Unavailable(uint32_t Size)
{
    return uint32_t(QmfPoolRound8(Size) - Size + QmfPoolHeadSize);
}

std::atomic<uint64_t> g_HeapBlocks{0};

} // namespace

CMallocPool::CMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP, CStatusMap* MapP,
                         bool Track)
    : CQmfPool(NameP, "Malloc", MapP, Track), m_Swappable(Swappable),
      m_MaxSpace(MaxSpace == 0 ? NoLimit : MaxSpace)
{
}

CMallocPool::~CMallocPool()
{
    for (std::atomic<CQmfBlockRing*>& Slot : m_Rings) {
        CQmfBlockRing* RingP = Slot.load(std::memory_order_acquire);
        if (!RingP) continue;
        while (void* BlockP = RingP->Take())
            std::free(BlockP);
        delete RingP;
    }
}

uint64_t CMallocPool::HeapBlocks()
{
    return g_HeapBlocks.load(std::memory_order_relaxed);
}

// A place is claimed for a size by writing the size first; the ring follows, so a size whose
// ring is not there yet reads as not kept for that moment.
CQmfBlockRing* CMallocPool::RingFor(uint32_t DataSize, bool Make)
{
    if (DataSize == 0 || DataSize > ReuseMaxSize) return nullptr;
    for (uint32_t i = 0; i < ReuseSizes; ++i) {
        uint32_t Found = m_RingSizes[i].load(std::memory_order_acquire);
        if (Found == 0 && Make &&
            m_RingSizes[i].compare_exchange_strong(Found, DataSize, std::memory_order_acq_rel)) {
            m_Rings[i].store(new CQmfBlockRing, std::memory_order_release);
            Found = DataSize;
        }
        if (Found == DataSize) return m_Rings[i].load(std::memory_order_acquire);
        if (Found == 0) return nullptr;
    }
    return nullptr;
}

void CMallocPool::Trace(char Sign, const char* WhatP, uint32_t Size) const
{
    const Status* S = m_StatusP;
    std::fprintf(stderr, "%c %s Object (size: %d) (Used: %d, Free: %d, Unavail: %d, m_Used: %d\n",
                 Sign, WhatP, int(Size), int(S->Read(&S->Data.Used)), int(S->Read(&S->Data.Free)),
                 int(S->Read(&S->Data.Unavail)), int(UsedSpace()));
}

void* CMallocPool::Malloc(uint32_t Size)
{
    uint32_t Old = QmfAtomicAdd(&m_Used, Size);
    if (uint64_t(Old) + Size > m_MaxSpace) {
        QmfAtomicSub(&m_Used, Size, QmfVoidReturn_t());
        Status* S = m_StatusP;
        S->CountRefusal(false);
        QmfErrorLine(" Malloc Failed for CMallocPool %s\n", S->Name);
        return nullptr;
    }
    return DefaultMalloc(Size, this);
}

void* CMallocPool::DefaultMalloc(uint32_t Size, CMallocPool* PoolP)
{
    uint64_t Data = QmfPoolRound8(Size);
    CQmfBlockRing* RingP = PoolP ? PoolP->RingFor(uint32_t(Data), false) : nullptr;
    auto* HeadP = RingP ? static_cast<BufHead*>(RingP->Take()) : nullptr;
    if (!HeadP) {
        HeadP = static_cast<BufHead*>(std::malloc(Data + QmfPoolHeadSize));
        if (HeadP) g_HeapBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    if (!HeadP) {
        if (PoolP) {
            Status* S = PoolP->m_StatusP;
            S->CountRefusal(false);
            QmfAtomicSub(&PoolP->m_Used, Size, QmfVoidReturn_t());
            QmfErrorLine(" DefaultMalloc Failed in CMallocPool %s\n", S->Name);
        }
        return nullptr;
    }
    HeadP->PoolP = PoolP;
    HeadP->Size = Size;
    HeadP->Magic = QmfPool_Malloc;
    std::memset(HeadP + 1, 0x55, Data);
    if (PoolP) {
        Status* S = PoolP->m_StatusP;
        S->Lock();
        QmfAtomicInc(&S->Data.Mallocs);
        S->Add(&S->Data.Used, Size);
        S->Add(&S->Data.Unavail, Unavailable(Size));
        S->Sub(&S->Data.Free, Size);
        S->Release();
        if (S->DebugPrintfs) PoolP->Trace('+', "new", Size);
        PoolP->AddRef();
    }
    return HeadP + 1;
}

// A kept block goes back to its pool's ring before the block's hold on the pool is let go, so
// that a pool destroyed by that release frees it with the rest.
void CMallocPool::Free(void* DataP)
{
    if (!DataP) return;
    BufHead* HeadP = static_cast<BufHead*>(DataP) - 1;
    QMF_ASSERT(HeadP->Magic == QmfPool_Malloc);
    if (CMallocPool* PoolP = HeadP->PoolP) {
        uint32_t Size = HeadP->Size;
        Status* S = PoolP->m_StatusP;
        S->Lock();
        QmfAtomicInc(&S->Data.Frees);
        S->Add(&S->Data.Free, Size);
        S->Sub(&S->Data.Unavail, Unavailable(Size));
        S->Sub(&S->Data.Used, Size);
        QmfAtomicSub(&PoolP->m_Used, Size, QmfVoidReturn_t());
        S->Release();
        if (S->DebugPrintfs) PoolP->Trace('-', "old", Size);
        CQmfBlockRing* RingP = PoolP->RingFor(uint32_t(QmfPoolRound8(Size)), true);
        const bool Kept = RingP && RingP->Put(HeadP);
        PoolP->CQmfVRefObj::Release();
        if (Kept) return;
    }
    std::free(HeadP);
}

TQmfRef<CQmfPool> QmfCreateMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP,
                                      CQmfPool::CStatusMap* MapP, bool Track)
{
    return TQmfRef<CQmfPool>(new CMallocPool(MaxSpace, Swappable, NameP, MapP, Track));
}
