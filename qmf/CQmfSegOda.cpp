// Out-of-line data in pool blocks.
#include "Qmf/CQmfSegOda.h"

#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/QmfAssert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A block for Len bytes with its padding to 8 zeroed; std::bad_alloc when refused.
uint8_t* TakeBlock(uint32_t Len, CQmfPool* PoolP)
{
    if (Len > 0xFFFFFFF8u) throw std::bad_alloc();
    void* DataP = PoolP ? PoolP->Malloc(Len) : CMallocPool::DefaultMalloc(Len, nullptr);
    if (!DataP) throw std::bad_alloc();
    auto* BytesP = static_cast<uint8_t*>(DataP);
    std::memset(BytesP + Len, 0, ((Len + 7) & ~7u) - Len);
    return BytesP;
}

} // namespace

CQmfSegOda::CQmfSegOda(uint32_t DataUsed, CQmfPool* Pool)
    : m_DataP(TakeBlock(DataUsed, Pool)), m_DataUsed(DataUsed), m_Backed(Size())
{
}

// A block shorter than the data needs no zeroed padding: the receiver writes it whole before
// the block is replaced.
CQmfSegOda::CQmfSegOda(uint32_t DataUsed, TQmfRef<CQmfPool> Pool, bool GrowAsReceived)
    : m_DataP(nullptr), m_DataUsed(DataUsed), m_Backed(Size()), m_GrowPoolP(Pool)
{
    if (GrowAsReceived) m_Backed = std::min(m_Backed, RxFirstStep);
    m_DataP = TakeBlock(m_Backed == Size() ? DataUsed : m_Backed, Pool.Get());
}

bool CQmfSegOda::Grow(uint32_t Len)
{
    if (Len <= m_Backed) return true;
    if (Len > Size()) return false;
    const uint32_t New = RxStep(m_Backed, Len, Size());
    uint8_t* BlockP;
    try {
        BlockP = TakeBlock(New == Size() ? m_DataUsed : New, m_GrowPoolP.Get());
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(BlockP, m_DataP, m_Backed);
    CQmfPool::Free(m_DataP);
    m_DataP = BlockP;
    m_Backed = New;
    return true;
}

CQmfSegOda::~CQmfSegOda()
{
    CQmfPool::Free(m_DataP);
}

CQmfAdjSegOda::CQmfAdjSegOda(uint32_t DataSize, CQmfPool* Pool)
    : m_DataP(TakeBlock(DataSize, Pool)), m_DataUsed(DataSize), m_DataSize(DataSize)
{
}

CQmfAdjSegOda::~CQmfAdjSegOda()
{
    CQmfPool::Free(m_DataP);
}

void CQmfAdjSegOda::Used(uint32_t DataUsed)
{
    QMF_ASSERT(DataUsed <= m_DataSize);
    m_DataUsed = DataUsed;
}
