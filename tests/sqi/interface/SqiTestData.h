// What the queue statistics tests share: page sets as the wire carries them.
#pragma once

#include "Interface/CSqiPageSet.h"
#include "support/WireBytes.h"

#include <cstdint>

namespace SqiTest {

using QmTest::Bytes;
using QmTest::CWire;

// The value i of page p in the sets below.
constexpr uint32_t ValueOf(uint32_t p, uint32_t i)
{
    return 0x01000000 * (p + 1) + i;
}

// A page set with header words 1, 2, 4 and 5 of 0x11, 0x22, 0x44, 0x55 and word 7 the bytes
// 77 66 55 44; Pages pages of Values values each in its slot, the data area cut after Words
// words (all the pages need by default), the words of a slot beyond its values Filler.
inline Bytes PageSet(uint32_t Values, uint32_t Pages, uint64_t Words = UINT64_MAX,
                     uint32_t Filler = 0xEEEEEEEE)
{
    if (Words == UINT64_MAX) Words = Pages ? (Pages - 1) * uint64_t(SqiPageWords) + Values : 0;
    CWire W;
    W.U32(0x11).U32(0x22).U32(Values).U32(0x44).U32(0x55).U32(Pages).Raw(
        Bytes{0x77, 0x66, 0x55, 0x44});
    for (uint64_t w = 0; w < Words; ++w) {
        const uint32_t p = uint32_t(w / SqiPageWords), i = uint32_t(w % SqiPageWords);
        W.U32(i < Values ? ValueOf(p, i) : Filler);
    }
    return W;
}

} // namespace SqiTest
