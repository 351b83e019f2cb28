// CQmfCfgSlab: bump allocation of configuration elements with a count per block.
#include "qmf/CQmfCfgSlab.h"

#include "Qmf/CQmfPool.h"
#include "Qmf/QmfAtomic.h"

#include <new>

namespace {
constexpr uint32_t kSlabSize = 16384 - 64;
constexpr uint32_t kPrefix =
    8; // the slab pointer in front of each element, keeping 8-byte alignment
constexpr uint32_t kHeadSize = (sizeof(void*) * 2 + 7) & ~uint32_t{7};

inline uint32_t Round8(size_t Len)
{
    return static_cast<uint32_t>((Len + 7) & ~size_t{7});
}
} // namespace

void* CQmfCfgSlab::Carve(CQmfPool* PoolP, CQmfCfgSlab** OpenPP, size_t Size)
{
    const uint32_t Need = kPrefix + Round8(Size);
    CQmfCfgSlab* SlabP = *OpenPP;
    if (!SlabP || SlabP->m_Used + Need > SlabP->m_Size) {
        const uint32_t Bytes = Need + kHeadSize > kSlabSize ? Need + kHeadSize : kSlabSize;
        void* MemP = PoolP->Malloc(Bytes);
        if (!MemP) throw std::bad_alloc();
        Close(OpenPP);
        SlabP = static_cast<CQmfCfgSlab*>(MemP);
        SlabP->m_Live = 1;
        SlabP->m_Used = kHeadSize;
        SlabP->m_Size = Bytes;
        *OpenPP = SlabP;
    }
    auto* AtP = reinterpret_cast<uint8_t*>(SlabP) + SlabP->m_Used;
    SlabP->m_Used += Need;
    QmfAtomicInc(&SlabP->m_Live);
    *reinterpret_cast<CQmfCfgSlab**>(AtP) = SlabP;
    return AtP + kPrefix;
}

void CQmfCfgSlab::Drop()
{
    if (!QmfAtomicDec(&m_Live)) CQmfPool::Free(this);
}

void CQmfCfgSlab::Release(void* ElemP)
{
    if (!ElemP) return;
    (*reinterpret_cast<CQmfCfgSlab**>(static_cast<uint8_t*>(ElemP) - kPrefix))->Drop();
}

void CQmfCfgSlab::Close(CQmfCfgSlab** OpenPP)
{
    if (*OpenPP) (*OpenPP)->Drop();
    *OpenPP = nullptr;
}
