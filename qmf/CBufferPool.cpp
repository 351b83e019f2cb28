// The buffer pool: its blocks allocated at construction, buffers carved when first handed out,
// the tagged free stack, and Malloc/Free with their statistics. Malloc and Free take no lock
// and never touch the heap.
#include "Qmf/CBufferPool.h"

#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

uint32_t BitsFor(uint32_t MaxValue)
{
    uint32_t Bits = 0;
    while (Bits < 32 && (uint64_t(1) << Bits) <= MaxValue)
        ++Bits;
    return Bits;
}

} // namespace

CBufferPool::CBufferPool(uint32_t BufSize, uint32_t BufCount, bool, const char* NameP,
                         CStatusMap* MapP, bool Track)
    : CQmfPool(NameP, "Buffer", MapP, Track), m_BufSize(BufSize), m_BufCount(BufCount)
{
    uint64_t Stride = QmfPoolRound8(BufSize) + QmfPoolHeadSize;
    m_Stride = uint32_t(Stride);
    m_PairedSpace = uint64_t(BufSize) * BufCount <= UINT32_MAX;
    m_PerBlock = Stride <= MaxBlockData ? uint32_t(MaxBlockData / Stride) : 0;
    try {
        Assemble();
    } catch (...) {
        Disassemble();
        throw;
    }
    // Stored atomically: the list of live pools may be read meanwhile (QmfPoolSnapshot).
    Status* S = m_StatusP;
    __atomic_store_n(&S->MaxChunk, BufSize, __ATOMIC_RELAXED);
    __atomic_store_n(&S->TotalSpace, BufCount * BufSize, __ATOMIC_RELAXED);
    __atomic_store_n(&S->Overhead, uint32_t(BufCount * (Stride - BufSize) + sizeof(CBufferPool)),
                     __ATOMIC_RELAXED);
    __atomic_store_n(&S->Data.Free, BufCount * BufSize, __ATOMIC_RELAXED);
}

CBufferPool::~CBufferPool()
{
    uint32_t Back = m_BufCount - __atomic_load_n(&m_Carved, __ATOMIC_RELAXED);
    uint32_t Fails = 0;
    while (Pop(&Fails))
        ++Back;
    QMF_ASSERT(Back == m_BufCount);
    for (uint32_t i = 0; i < m_BaseCount; ++i) {
        auto* BlockP = reinterpret_cast<BlockHead*>(m_BasesP[i] - QmfPoolHeadSize);
        QMF_ASSERT(BlockP->Magic == QmfPool_Buffer);
    }
    Disassemble();
}

void CBufferPool::Assemble()
{
    uint32_t Bases = 0;
    if (m_PerBlock == 0) {
        m_Shift = 0;
        m_Mask = 0;
        Bases = m_BufCount;
    } else {
        m_Shift = BitsFor(m_PerBlock - 1);
        m_Mask = (uint32_t(1) << m_Shift) - 1;
        Bases = uint32_t((uint64_t(m_BufCount) + m_PerBlock - 1) / m_PerBlock);
        if (Bases && ((uint64_t(Bases - 1) << m_Shift) | m_Mask) >= NoBuffer)
            throw std::bad_alloc();
    }
    if (Bases == 0) return;
    m_BasesP = static_cast<uint8_t**>(std::calloc(Bases, sizeof(uint8_t*)));
    if (!m_BasesP) throw std::bad_alloc();

    uint32_t Remaining = m_BufCount;
    for (uint32_t Block = 0; Remaining > 0; ++Block) {
        uint32_t Count = m_PerBlock == 0 ? 1 : (Remaining < m_PerBlock ? Remaining : m_PerBlock);
        uint64_t Length = m_PerBlock == 0 ? uint64_t(m_BufSize) + 2 * QmfPoolHeadSize
                                          : uint64_t(Count) * m_Stride + QmfPoolHeadSize;
        auto* BlockP = static_cast<BlockHead*>(std::malloc(Length));
        if (!BlockP) throw std::bad_alloc();
        BlockP->PoolP = this;
        BlockP->Length = uint32_t(Length);
        BlockP->Magic = QmfPool_Buffer;
        AddBase(reinterpret_cast<uint8_t*>(BlockP) + QmfPoolHeadSize);
        Remaining -= Count;
    }
}

// The K-th buffer gets its header when it is first handed out, in rising address order, so that
// memory no holder has used yet is never touched: a pool costs resident memory for the buffers
// its busiest moment needed.
CBufferPool::BufHead* CBufferPool::CarveNext(uint32_t* FailsP)
{
    uint32_t K = __atomic_load_n(&m_Carved, __ATOMIC_RELAXED);
    for (;;) {
        if (K >= m_BufCount) return nullptr;
        if (__atomic_compare_exchange_n(&m_Carved, &K, K + 1, true, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED))
            break;
        ++*FailsP;
    }
    const uint32_t InBlock = m_PerBlock == 0 ? 0 : K % m_PerBlock;
    const uint32_t Idx = m_PerBlock == 0 ? K : (K / m_PerBlock) << m_Shift | InBlock;
    BufHead* HeadP = HeadAt(Idx);
    HeadP->SelfIdx = Idx;
    HeadP->BlockOff = QmfPoolHeadSize + InBlock * m_Stride;
    HeadP->Size = m_BufSize;
    HeadP->Magic = QmfPool_Buffer;
    return HeadP;
}

void CBufferPool::AddBase(uint8_t* BaseP)
{
    m_BasesP[m_BaseCount++] = BaseP;
}

void CBufferPool::Disassemble()
{
    for (uint32_t i = 0; i < m_BaseCount; ++i)
        std::free(m_BasesP[i] - QmfPoolHeadSize);
    std::free(m_BasesP);
    m_BasesP = nullptr;
    m_BaseCount = 0;
}

CBufferPool::BufHead* CBufferPool::Pop(uint32_t* FailsP)
{
    uint64_t Old = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    for (;;) {
        uint32_t Top = uint32_t(Old);
        if (Top == NoBuffer) return nullptr;
        BufHead* CandidateP = HeadAt(Top);
        // Every index names a buffer of this pool, so a stale top is still readable; the tag
        // makes the exchange fail if the stack changed meanwhile.
        uint32_t Next = __atomic_load_n(&CandidateP->Size, __ATOMIC_RELAXED);
        uint64_t New = (uint64_t(uint32_t(Old >> 32) + 1) << 32) | Next;
        if (__atomic_compare_exchange_n(&m_Head, &Old, New, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            return CandidateP;
        ++*FailsP;
    }
}

// Returned buffers first, the most recently returned on top; then one never handed out.
CBufferPool::BufHead* CBufferPool::Snatch()
{
    uint32_t Fails = 0;
    BufHead* TopP = Pop(&Fails);
    if (!TopP) TopP = CarveNext(&Fails);
    m_StatusP->Add(&m_StatusP->Data.Collisions, Fails);
    return TopP;
}

void CBufferPool::Return(BufHead* HeadP)
{
    uint64_t Old = __atomic_load_n(&m_Head, __ATOMIC_RELAXED);
    uint32_t Fails = 0;
    for (;;) {
        __atomic_store_n(&HeadP->Size, uint32_t(Old), __ATOMIC_RELAXED);
        uint64_t New = (uint64_t(uint32_t(Old >> 32) + 1) << 32) | HeadP->SelfIdx;
        if (__atomic_compare_exchange_n(&m_Head, &Old, New, true, __ATOMIC_RELEASE,
                                        __ATOMIC_RELAXED))
            break;
        ++Fails;
    }
    m_StatusP->Add(&m_StatusP->Data.Collisions, Fails);
}

// Free goes down by the buffer size and Unavail up by the unrequested rest when a buffer goes out
// (Direction -1), and back when it returns (+1). While the pool's whole space fits in 32 bits,
// Free stays between 0 and TotalSpace, so Free and Unavail move in one addition.
void CBufferPool::MoveSpace(Status* S, uint32_t Size, int Direction) const
{
    uint32_t Rest = m_BufSize - Size;
    if (m_PairedSpace && m_BufSize <= uint32_t(INT32_MAX)) {
        S->MoveFreeUnavail(Direction * int32_t(m_BufSize), -Direction * int32_t(Rest));
    } else if (Direction < 0) {
        S->Sub(&S->Data.Free, m_BufSize);
        S->Add(&S->Data.Unavail, Rest);
    } else {
        S->Add(&S->Data.Free, m_BufSize);
        S->Sub(&S->Data.Unavail, Rest);
    }
    if (Direction < 0)
        S->Add(&S->Data.Used, Size);
    else
        S->Sub(&S->Data.Used, Size);
}

void* CBufferPool::Malloc(uint32_t Size)
{
    Status* S = m_StatusP;
    if (Size > m_BufSize) {
        QmfErrorLine("Malloc failed for CBufferPool (size > MaxChunk) (%d > %d) %s\n", int(Size),
                     int(m_BufSize), S->Name);
        S->CountRefusal(true);
        return nullptr;
    }
    BufHead* HeadP = Snatch();
    if (!HeadP) {
        S->CountRefusal(true);
        return nullptr;
    }
    __atomic_store_n(&HeadP->Size, Size, __ATOMIC_RELAXED);
    AddRef();
    S->Lock();
    QmfAtomicInc(&S->Data.Mallocs, &S->Data.Collisions);
    MoveSpace(S, Size, -1);
    S->Release();
    return HeadP + 1;
}

void CBufferPool::Free(void* DataP)
{
    if (!DataP) return;
    BufHead* HeadP = static_cast<BufHead*>(DataP) - 1;
    QMF_ASSERT(HeadP->Magic == QmfPool_Buffer);
    auto* BlockP =
        reinterpret_cast<BlockHead*>(reinterpret_cast<uint8_t*>(HeadP) - HeadP->BlockOff);
    QMF_ASSERT(BlockP->Magic == QmfPool_Buffer);
    CBufferPool* PoolP = BlockP->PoolP;
    QMF_ASSERT(PoolP->Owns(HeadP));
    uint32_t Size = __atomic_load_n(&HeadP->Size, __ATOMIC_RELAXED);
    Status* S = PoolP->m_StatusP;
    S->Lock();
    QmfAtomicInc(&S->Data.Frees, &S->Data.Collisions);
    PoolP->MoveSpace(S, Size, 1);
    S->Release();
    PoolP->Return(HeadP);
    PoolP->CQmfVRefObj::Release();
}

TQmfRef<CQmfPool> QmfCreateBufferPool(uint32_t BufSize, uint32_t BufCount, bool Swappable,
                                      const char* NameP, CQmfPool::CStatusMap* MapP, bool Track)
{
    return TQmfRef<CQmfPool>(new CBufferPool(BufSize, BufCount, Swappable, NameP, MapP, Track));
}
