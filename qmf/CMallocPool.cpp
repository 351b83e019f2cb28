// The heap pool and the pool-less default allocation, with limit, statistics and trace lines.
#include "Qmf/CMallocPool.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Header, padding and rounding of a block of Size requested bytes.
uint32_t Unavailable(uint32_t Size)
{
    return uint32_t(QmfPoolRound8(Size) - Size + QmfPoolHeadSize);
}

} // namespace

CMallocPool::CMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP, CStatusMap* MapP,
                         bool Track)
    : CQmfPool(NameP, "Malloc", MapP, Track), m_Swappable(Swappable),
      m_MaxSpace(MaxSpace == 0 ? NoLimit : MaxSpace)
{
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
        S->Lock();
        QmfAtomicInc(&S->Data.MallocFails);
        S->Release();
        std::fprintf(stderr, " Malloc Failed for CMallocPool %s\n", S->Name);
        return nullptr;
    }
    return DefaultMalloc(Size, this);
}

void* CMallocPool::DefaultMalloc(uint32_t Size, CMallocPool* PoolP)
{
    uint64_t Data = QmfPoolRound8(Size);
    auto* HeadP = static_cast<BufHead*>(std::malloc(Data + QmfPoolHeadSize));
    if (!HeadP) {
        if (PoolP) {
            Status* S = PoolP->m_StatusP;
            S->Lock();
            QmfAtomicInc(&S->Data.MallocFails);
            S->Release();
            QmfAtomicSub(&PoolP->m_Used, Size, QmfVoidReturn_t());
            std::fprintf(stderr, " DefaultMalloc Failed in CMallocPool %s\n", S->Name);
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
        PoolP->CQmfVRefObj::Release();
    }
    std::free(HeadP);
}

TQmfRef<CQmfPool> QmfCreateMallocPool(uint32_t MaxSpace, bool Swappable, const char* NameP,
                                      CQmfPool::CStatusMap* MapP, bool Track)
{
    return TQmfRef<CQmfPool>(new CMallocPool(MaxSpace, Swappable, NameP, MapP, Track));
}
