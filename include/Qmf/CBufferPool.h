// The buffer pool: equal buffers carved out of blocks of at most 128 KiB, all allocated at
// construction, and handed out through a tagged lock-free stack.
#pragma once

#include "Qmf/CQmfPool.h"

#include <cstdint>

class CBufferPool : public CQmfPool
{
public:
    // The 16-byte header in front of every buffer. The free stack is one 64-bit word (index of
    // the top buffer, tag), so buffers are known by a 32-bit index: SelfIdx is this buffer's,
    // and while the buffer is free, the Size word holds the index of the next free one.
    // BlockOff leads back to the block header that names the pool.
    struct BufHead
    {
        uint32_t SelfIdx;
        uint32_t BlockOff;
        uint32_t Size;
        uint32_t Magic;
    };

    // In front of every carving block, and of every buffer too large for a block.
    struct BlockHead
    {
        CBufferPool* PoolP;
        uint32_t Length;
        uint32_t Magic;
    };

    static constexpr uint32_t MaxBlockData = 0x1FFF0; // n buffers + block header <= 128 KiB
    static constexpr uint32_t NoBuffer = 0xFFFFFFFF;

    // Throws std::bad_alloc when the memory cannot be had.
    CBufferPool(uint32_t BufSize, uint32_t BufCount, bool Swappable, const char* NameP,
                CStatusMap* MapP, bool Track);
    ~CBufferPool() override;

    void* Malloc(uint32_t Size) override;
    static void Free(void* DataP);

    // The top of the free stack, or else a buffer never handed out (null when none is left) /
    // pushes a buffer on the stack.
    BufHead* Snatch();
    void Return(BufHead* HeadP);

    uint32_t BufSize() const { return m_BufSize; }
    uint32_t Stride() const { return m_Stride; }
    uint32_t BuffersPerBlock() const { return m_PerBlock; }
    uint32_t BlockCount() const { return m_PerBlock ? m_BaseCount : 0; }

private:
    void Assemble();
    void Disassemble();
    // Count their failed exchanges in *FailsP.
    BufHead* Pop(uint32_t* FailsP);
    BufHead* CarveNext(uint32_t* FailsP);
    void AddBase(uint8_t* BaseP);
    void MoveSpace(Status* S, uint32_t Size, int Direction) const;
    bool Owns(const BufHead* HeadP) const
    {
        return (HeadP->SelfIdx >> m_Shift) < m_BaseCount && HeadAt(HeadP->SelfIdx) == HeadP;
    }
    BufHead* HeadAt(uint32_t Idx) const
    {
        return reinterpret_cast<BufHead*>(m_BasesP[Idx >> m_Shift] + (Idx & m_Mask) * m_Stride);
    }

    alignas(64) uint64_t m_Head = uint64_t(NoBuffer); // low word: top index, high word: tag
    uint32_t m_Carved = 0;                            // buffers handed out at least once
    alignas(64) uint32_t m_BufSize;
    uint32_t m_BufCount;
    uint32_t m_Stride;   // header plus data rounded to 8
    uint32_t m_PerBlock; // buffers per carving block, 0 when each is allocated alone
    uint32_t m_Shift;    // index = block number << m_Shift | position in block
    uint32_t m_Mask;
    bool m_PairedSpace; // the whole space fits in 32 bits
    // First buffer header of every carving block, or every buffer when allocated alone.
    uint8_t** m_BasesP = nullptr;
    uint32_t m_BaseCount = 0;
};
