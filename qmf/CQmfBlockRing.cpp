// The ring of reusable blocks: a bounded queue for many putters and takers.
#include "qmf/CQmfBlockRing.h"

CQmfBlockRing::CQmfBlockRing()
{
    for (uint32_t i = 0; i < Capacity; ++i)
        m_Cells[i].Seq.store(i, std::memory_order_relaxed);
}

// A cell whose sequence equals the position is free for the putter of that position; once
// filled it carries position + 1, the turn of the taker of that position, who leaves it at
// position + Capacity, the turn of the putter one round later.
bool CQmfBlockRing::Put(void* BlockP)
{
    uint64_t Pos = m_PutPos.load(std::memory_order_relaxed);
    for (;;) {
        Cell& C = m_Cells[Pos % Capacity];
        const int64_t Turn = int64_t(C.Seq.load(std::memory_order_acquire) - Pos);
        if (Turn < 0) return false;
        if (Turn == 0 && m_PutPos.compare_exchange_weak(Pos, Pos + 1, std::memory_order_relaxed)) {
            C.BlockP = BlockP;
            C.Seq.store(Pos + 1, std::memory_order_release);
            return true;
        }
        if (Turn > 0) Pos = m_PutPos.load(std::memory_order_relaxed);
    }
}

void* CQmfBlockRing::Take()
{
    uint64_t Pos = m_TakePos.load(std::memory_order_relaxed);
    for (;;) {
        Cell& C = m_Cells[Pos % Capacity];
        const int64_t Turn = int64_t(C.Seq.load(std::memory_order_acquire) - (Pos + 1));
        if (Turn < 0) return nullptr;
        if (Turn == 0 && m_TakePos.compare_exchange_weak(Pos, Pos + 1, std::memory_order_relaxed)) {
            void* BlockP = C.BlockP;
            C.Seq.store(Pos + Capacity, std::memory_order_release);
            return BlockP;
        }
        if (Turn > 0) Pos = m_TakePos.load(std::memory_order_relaxed);
    }
}
