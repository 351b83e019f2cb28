// CQmfCfgSlab: bump allocation of configuration elements with a count per block.
#include "qmf/CQmfCfgSlab.h"

#include "Qmf/CQmfPool.h"
#include "Qmf/QmfAtomic.h"

#include <new>

namespace {
constexpr uint32_t kSlabSize = 16384 - 64;
constexpr uint32_t kHeadSize = (sizeof(CQmfCfgSlab) + 7) & ~uint32_t{7};

// While a slab is open its count stands this much above the elements deleted from it, so that
// cutting an element needs no atomic step; closing it trades the bias for the number cut.
constexpr uint32_t kOpenBias = 0x40000000;
} // namespace

CQmfCfgSlab* CQmfCfgSlab::Open(CQmfPool* PoolP, CQmfCfgSlab** OpenPP, uint32_t Need)
{
    const uint32_t Bytes = Need + kHeadSize > kSlabSize ? Need + kHeadSize : kSlabSize;
    void* MemP = PoolP->Malloc(Bytes);
    if (!MemP) throw std::bad_alloc();
    Close(OpenPP);
    auto* SlabP = static_cast<CQmfCfgSlab*>(MemP);
    SlabP->m_Live = kOpenBias;
    SlabP->m_Cut = 0;
    SlabP->m_Used = kHeadSize;
    SlabP->m_Size = Bytes;
    *OpenPP = SlabP;
    return SlabP;
}

void CQmfCfgSlab::Drop()
{
    if (!QmfAtomicDec(&m_Live)) CQmfPool::Free(this);
}

void CQmfCfgSlab::Release(void* ElemP)
{
    if (!ElemP) return;
    (*reinterpret_cast<CQmfCfgSlab**>(static_cast<uint8_t*>(ElemP) - Prefix))->Drop();
}

void CQmfCfgSlab::Close(CQmfCfgSlab** OpenPP)
{
    CQmfCfgSlab* SlabP = *OpenPP;
    *OpenPP = nullptr;
    if (!SlabP) return;
    // Elements may be deleted on other threads meanwhile; the count reaches zero only here or
    // at the last of them.
    const uint32_t Left =
        __atomic_add_fetch(&SlabP->m_Live, SlabP->m_Cut - kOpenBias, __ATOMIC_SEQ_CST);
    if (!Left) CQmfPool::Free(SlabP);
}
