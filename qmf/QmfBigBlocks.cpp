// Large heap blocks kept for reuse, one ring per power-of-two length.
#include "qmf/QmfBigBlocks.h"

#include "qmf/CQmfBlockRing.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Hands out heap blocks from BigBlockMin up in power-of-two lengths and keeps released ones in one
// ring per length for the next request of that class. g_KeptBytes counts what the rings hold and
// limits it to BigKeptMax. The length returned through CapP must come back to QmfBigRelease, since
// it alone picks the ring.
constexpr unsigned MinShift = 16; // BigBlockMin
constexpr unsigned Classes = 64 - MinShift;

CQmfBlockRing g_Kept[Classes];
std::atomic<size_t> g_KeptBytes{0};

// Rounds up to a class: 100000 bytes need shift 17, hence class 1 and a block of 131072.
unsigned ClassOf(size_t Len)
{
    unsigned Shift = MinShift;
    while ((size_t(1) << Shift) < Len)
        ++Shift;
    return Shift - MinShift;
}

} // namespace

void* QmfBigAlloc(size_t Len, size_t* CapP, bool Zero)
{
    if (Len < BigBlockMin || Len > (size_t(1) << 62)) {
        *CapP = Len;
        return Zero ? std::calloc(1, Len ? Len : 1) : std::malloc(Len ? Len : 1);
    }
    const unsigned Class = ClassOf(Len);
    *CapP = size_t(1) << (Class + MinShift);
    if (void* BlockP = g_Kept[Class].Take()) {
        g_KeptBytes.fetch_sub(*CapP, std::memory_order_relaxed);
        if (Zero) std::memset(BlockP, 0, Len);
        return BlockP;
    }
    // Fresh memory reads as zeros; beyond Len it is only mapped, not touched.
    return std::calloc(1, *CapP);
}

void QmfBigRelease(void* BlockP, size_t Cap)
{
    if (!BlockP) return;
    const bool Big = Cap >= BigBlockMin && (Cap & (Cap - 1)) == 0;
    // The bytes are counted before the block is put in, so concurrent releases cannot pass the
    // limit together; a refused block is uncounted again below and freed.
    if (Big && g_KeptBytes.fetch_add(Cap, std::memory_order_relaxed) + Cap <= BigKeptMax &&
        g_Kept[ClassOf(Cap)].Put(BlockP))
        return;
    if (Big) g_KeptBytes.fetch_sub(Cap, std::memory_order_relaxed);
    std::free(BlockP);
}
