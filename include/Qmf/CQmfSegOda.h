// Out-of-line data held in one pool block: of fixed length, or of a capacity whose used length
// is set later.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

// DataUsed bytes from Pool (the pool-less default allocation when Pool is null); the bytes up to
// the next multiple of 8 are zeroed, so the padding sent behind the data is inside the block.
// Throws std::bad_alloc when the pool refuses.
class CQmfSegOda : public CTriOda, public CQmfPoolObj
{
public:
    CQmfSegOda(uint32_t DataUsed, CQmfPool* Pool);
    // For DataUsed bytes to be received: a block of RxFirstStep bytes at most, replaced by
    // larger blocks from the same pool as it fills (Grow).
    CQmfSegOda(uint32_t DataUsed, TQmfRef<CQmfPool> Pool, bool GrowAsReceived);
    ~CQmfSegOda() override;
    CQmfSegOda(const CQmfSegOda&) = delete;
    CQmfSegOda& operator=(const CQmfSegOda&) = delete;

    uint8_t* DataP() const override { return m_DataP; }
    uint32_t Used() const override { return m_DataUsed; }
    uint32_t Size() const override { return (m_DataUsed + 7) & ~7u; }
    uint32_t Backed() const override { return m_Backed; }
    bool Grow(uint32_t Len) override;

private:
    uint8_t* m_DataP;
    uint32_t m_DataUsed;
    uint32_t m_Backed;
    TQmfRef<CQmfPool> m_GrowPoolP; // where a growing block's larger ones come from
};

// A block of DataSize bytes whose meaningful length starts as the whole capacity.
class CQmfAdjSegOda : public CTriOda, public CQmfPoolObj
{
public:
    CQmfAdjSegOda(uint32_t DataSize, CQmfPool* Pool);
    ~CQmfAdjSegOda() override;
    CQmfAdjSegOda(const CQmfAdjSegOda&) = delete;
    CQmfAdjSegOda& operator=(const CQmfAdjSegOda&) = delete;

    uint8_t* DataP() const override { return m_DataP; }
    uint32_t Used() const override { return m_DataUsed; }
    uint32_t Size() const override { return (m_DataSize + 7) & ~7u; }
    // At most the capacity.
    void Used(uint32_t DataUsed);
    uint32_t Capacity() const { return m_DataSize; }

private:
    uint8_t* m_DataP;
    uint32_t m_DataUsed;
    uint32_t m_DataSize;
};
