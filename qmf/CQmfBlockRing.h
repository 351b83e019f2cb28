// A bounded ring of released blocks kept for reuse (not installed): any thread may put and take
// without a lock.
#pragma once

#include <atomic>
#include <cstdint>

// Each cell carries a sequence number that says whose turn it is (a putter's or a taker's), so
// a cell is never read while it is being written and no pointer is ever compared for identity.
// Put fails when the ring is full, Take returns null when it is empty: the caller then goes to
// the heap. A put or take that is half done makes others see its cell as full or empty, never
// wait for it.
class CQmfBlockRing
{
public:
    static constexpr uint32_t Capacity = 32;

    CQmfBlockRing();
    CQmfBlockRing(const CQmfBlockRing&) = delete;
    CQmfBlockRing& operator=(const CQmfBlockRing&) = delete;

    bool Put(void* BlockP);
    void* Take();

private:
    struct Cell
    {
        std::atomic<uint64_t> Seq;
        void* BlockP = nullptr;
    };

    alignas(64) std::atomic<uint64_t> m_PutPos{0};
    alignas(64) std::atomic<uint64_t> m_TakePos{0};
    alignas(64) Cell m_Cells[Capacity];
};
