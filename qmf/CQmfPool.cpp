// The pool base: status block set-up, lock-free statistics, and the release of any block by the
// magic in front of it.
#include "Qmf/CQmfPool.h"

#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "Qmf/QmfString.h"
#include "qmf/QmfPoolRegistry.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Gives pools a named status block with atomic counters, and sends any block back to its own kind
// of pool by the magic word just before its data. The status lives in the pool itself unless the
// status map supplies a block. Writers bracket related counter changes with Lock and Release, and
// Get copies the counters without blocking them, retrying until no bracketed change overlapped its
// reads.
uint32_t MagicOf(const void* DataP)
{
    return static_cast<const uint32_t*>(DataP)[-1];
}

} // namespace

CQmfPool::CQmfPool(const char* NameP, const char* TypeP, CStatusMap* MapP, bool Track)
    : m_StatusP(&m_Status), m_MapP(MapP)
{
    char Name[sizeof(Status::Name)];
    char Type[sizeof(Status::Type)];
    // Name and type are built in locals because the map needs them to choose the block, which is
    // then zeroed before they are copied in.
    QmfStrNCpy(Name, IsNull(NameP) ? "unnamed" : NameP, sizeof Name);
    QmfStrNCpy(Type, IsNull(TypeP) ? "unknown" : TypeP, sizeof Type);
    if (MapP) {
        if (Status* SuppliedP = MapP->StatusP(Name, Type)) m_StatusP = SuppliedP;
    }
    std::memset(m_StatusP, 0, sizeof(Status));
    if (m_StatusP != &m_Status) std::memset(&m_Status, 0, sizeof(Status));
    std::memcpy(m_StatusP->Name, Name, sizeof Name);
    std::memcpy(m_StatusP->Type, Type, sizeof Type);
    m_StatusP->DebugPrintfs = Track ? 1 : 0;
    QmfPoolRegister(this);
}

CQmfPool::~CQmfPool()
{
    QmfPoolUnregister(this);
}

// Writers and Sequence, and Free and Unavail, are pairs of 32-bit words that also change together
// as one aligned 64-bit word, the first of each pair in its low half.
using PairWord = uint64_t __attribute__((may_alias));
static_assert(offsetof(CQmfPool::Status, Writers) % 8 == 0 &&
                  offsetof(CQmfPool::Status, Sequence) == offsetof(CQmfPool::Status, Writers) + 4,
              "Writers and Sequence form one aligned 64-bit word");
static_assert(offsetof(CQmfPool::Status, Data) % 8 == 0 && offsetof(CQmfPool::DataSet, Free) == 0 &&
                  offsetof(CQmfPool::DataSet, Unavail) == 4,
              "Free and Unavail form one aligned 64-bit word");

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// One atomic step raises both words, so Writers 0 and Sequence 7 become 1 and 8. Release lowers
// Writers only; Sequence stays raised as the trace of the change.
void CQmfPool::Status::Lock()
{
    // Writers never reaches 0xFFFFFFFF, so the increment of the low half carries nothing over.
    __atomic_fetch_add(reinterpret_cast<PairWord*>(&Writers), (uint64_t(1) << 32) | 1,
                       __ATOMIC_SEQ_CST);
}

void CQmfPool::Status::MoveFreeUnavail(int32_t FreeDelta, int32_t UnavailDelta)
{
    // The sign extension of a negative FreeDelta cancels the carry out of the low half. With Free
    // 5, Unavail 2 and deltas -1 and 1, Amount is 0xFFFFFFFF, and adding it gives Free 4 and
    // Unavail 3.
    uint64_t Amount = uint64_t(int64_t(FreeDelta)) + (uint64_t(uint32_t(UnavailDelta)) << 32);
    if (Amount != 0)
        __atomic_fetch_add(reinterpret_cast<PairWord*>(&Data.Free), Amount, __ATOMIC_SEQ_CST);
}
#else
void CQmfPool::Status::Lock()
{
    // Writers must go up first. Otherwise Get could read the new Sequence with Writers still 0,
    // and then miss a change that began and ended during its copy.
    QmfAtomicInc(&Writers);
    QmfAtomicInc(&Sequence);
}

void CQmfPool::Status::MoveFreeUnavail(int32_t FreeDelta, int32_t UnavailDelta)
{
    QmfAtomicAdd(&Data.Free, uint32_t(FreeDelta), QmfVoidReturn_t());
    QmfAtomicAdd(&Data.Unavail, uint32_t(UnavailDelta), QmfVoidReturn_t());
}
#endif

void CQmfPool::Status::Release()
{
    QmfAtomicDec(&Writers);
}

void CQmfPool::Status::CountRefusal(bool Contended)
{
    Lock();
    QmfAtomicInc(&Data.MallocFails, Contended ? &Data.Collisions : nullptr);
    Release();
}

void CQmfPool::Status::Add(uint32_t* CounterP, uint32_t Amount)
{
    QmfAtomicAdd(CounterP, Amount, QmfVoidReturn_t());
}

void CQmfPool::Status::Sub(uint32_t* CounterP, uint32_t Amount)
{
    QmfAtomicSub(CounterP, Amount, QmfVoidReturn_t());
}

uint32_t CQmfPool::Status::Read(const uint32_t* CounterP) const
{
    return __atomic_load_n(CounterP, __ATOMIC_SEQ_CST);
}

// Makes at most SpinCnt attempts and leaves *DstP untouched when all of them fail, as it does for
// a SpinCnt of 0.
bool CQmfPool::Status::Get(DataSet* DstP, uint32_t SpinCnt) const
{
    for (uint32_t Attempt = 0; Attempt < SpinCnt; ++Attempt) {
        if (Read(&Writers) != 0) continue;
        uint32_t Seq = Read(&Sequence);
        DataSet Copy;
        Copy.Free = Read(&Data.Free);
        Copy.Unavail = Read(&Data.Unavail);
        Copy.Used = Read(&Data.Used);
        Copy.Collisions = Read(&Data.Collisions);
        Copy.Mallocs = __atomic_load_n(&Data.Mallocs, __ATOMIC_SEQ_CST);
        Copy.MallocFails = __atomic_load_n(&Data.MallocFails, __ATOMIC_SEQ_CST);
        Copy.Frees = __atomic_load_n(&Data.Frees, __ATOMIC_SEQ_CST);
        // Writers alone would miss a writer that came and went during the copy; the changed
        // Sequence gives it away.
        if (Read(&Sequence) == Seq && Read(&Writers) == 0) {
            *DstP = Copy;
            return true;
        }
    }
    return false;
}

// DataP must be the start of a pool block, since the word before it is read to choose the pool.
// Null is ignored.
void CQmfPool::Free(void* DataP)
{
    if (!DataP) return;
    switch (MagicOf(DataP)) {
    case QmfPool_Buffer:
        CBufferPool::Free(DataP);
        break;
    case QmfPool_Malloc:
        CMallocPool::Free(DataP);
        break;
    case QmfPool_LinSeg:
        CLinSegPool::Free(DataP);
        break;
    default:
        QMF_ASSERT(!"unknown pool magic");
    }
}

uint32_t CQmfPool::Size(const void* DataP)
{
    if (!DataP) return 0;
    uint32_t Magic = MagicOf(DataP);
    QMF_ASSERT(Magic == QmfPool_Buffer || Magic == QmfPool_Malloc || Magic == QmfPool_LinSeg);
    // Every kind keeps the requested size in the word before the magic.
    return __atomic_load_n(static_cast<const uint32_t*>(DataP) - 2, __ATOMIC_RELAXED);
}

void* QmfMalloc(size_t Size, bool)
{
    return std::malloc(Size);
}

void QmfFree(void* BufP)
{
    std::free(BufP);
}
