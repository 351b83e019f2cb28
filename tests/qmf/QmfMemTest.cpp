// Memory helpers: element-wise fill, copy and masks, zeroing, multi-word compare, search,
// alignment.
#include "Qmf/QmfMem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the fill, copy and mask helpers once for each element width, so counts given in elements
// cannot pass for counts in bytes. The other tests cover the helpers that work on bytes, 32-bit
// words, lengths and addresses. Guard values around or behind the target catch writes outside it.
template <typename T> class QmfMemElements : public testing::Test
{
};
using ElementTypes = testing::Types<uint8_t, uint16_t, uint32_t, uint64_t>;
TYPED_TEST_SUITE(QmfMemElements, ElementTypes);

// Each operation works on exactly Cnt elements: the guard element behind them keeps its value.
TYPED_TEST(QmfMemElements, OperationsTouchExactlyCntElements)
{
    using T = TypeParam;
    constexpr size_t Cnt = 5;
    // The cast keeps the low bytes, so each width gets the same repeated byte.
    const T Guard = static_cast<T>(0x5A5A5A5A5A5A5A5Aull);
    const T Pattern = static_cast<T>(0xF0F0F0F0F0F0F0F0ull);
    std::vector<T> Mem(Cnt + 1, Guard);

    QmfSetMem(Mem.data(), Pattern, Cnt);
    for (size_t i = 0; i < Cnt; ++i)
        EXPECT_EQ(Mem[i], Pattern) << i;
    EXPECT_EQ(Mem[Cnt], Guard);

    // Per byte, 0xF0 & 0x3C gives 0x30, and the XOR with all ones then turns it into 0xCF.
    const T Mask = static_cast<T>(0x3C3C3C3C3C3C3C3Cull);
    QmfAndMem(Mem.data(), Mask, Cnt);
    for (size_t i = 0; i < Cnt; ++i)
        EXPECT_EQ(Mem[i], static_cast<T>(Pattern & Mask)) << i;
    // The cast is needed because ~ widens the small types to int.
    QmfXorMem(Mem.data(), static_cast<T>(~T{0}), Cnt);
    for (size_t i = 0; i < Cnt; ++i)
        EXPECT_EQ(Mem[i], static_cast<T>(~(Pattern & Mask))) << i;
    EXPECT_EQ(Mem[Cnt], Guard);

    std::vector<T> Src(Cnt);
    // Gives each element its own value, so a copy that mixes up positions is noticed.
    for (size_t i = 0; i < Cnt; ++i)
        Src[i] = static_cast<T>(i * 0x0101010101010101ull + 1);
    QmfCpyMem(Mem.data(), Src.data(), Cnt);
    for (size_t i = 0; i < Cnt; ++i)
        EXPECT_EQ(Mem[i], Src[i]) << i;
    EXPECT_EQ(Mem[Cnt], Guard);

    // A count of 0 must leave even the first element alone.
    QmfSetMem(Mem.data(), Pattern, 0);
    EXPECT_EQ(Mem[0], Src[0]);
}

TEST(QmfMem, ZeroBestClearsExactlySizeBytesAtAnyAlignment)
{
    // Small sizes, multiples of 4 and 8, and odd remainders take the zeroing through short and
    // long runs.
    for (size_t Size : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 16, 24, 31, 40, 1000}) {
        for (size_t Offset : {0, 1, 3}) {
            // With offsets up to 3, at least 13 guard bytes remain behind the cleared range.
            std::vector<unsigned char> Buf(Size + 16, 0xAB);
            QmfZeroBest(Buf.data() + Offset, Size);
            for (size_t i = 0; i < Buf.size(); ++i) {
                const bool Inside = i >= Offset && i < Offset + Size;
                ASSERT_EQ(Buf[i], Inside ? 0 : 0xAB) << "size " << Size << " offset " << Offset;
            }
        }
    }
}

TEST(QmfMem, MemCmpComparesFromTheMostSignificantWord)
{
    struct Case
    {
        std::vector<uint32_t> A, B;
        int32_t Expected;
    };
    // Words are stored lowest first, so the last one ranks highest. The result is the difference
    // of the first differing pair from the top, held to the int32_t range: 0xFFFFFFFF - 1 does not
    // fit and becomes INT32_MAX.
    const Case Cases[] = {
        {{}, {}, 0},
        {{1, 2, 3}, {1, 2, 3}, 0},
        {{9, 2, 5}, {1, 2, 3}, 2},  // last word decides first
        {{0, 2, 3}, {9, 2, 5}, -2}, // lower words are ignored once a higher one differs
        {{7, 2, 3}, {4, 2, 3}, 3},  // equal high words: the lower word decides
        {{4, 2, 3}, {7, 2, 3}, -3},
        {{0xFFFFFFFF}, {1}, INT32_MAX}, // large differences keep the sign of the order
        {{1}, {0xFFFFFFFF}, INT32_MIN},
        {{0x80000000}, {0}, INT32_MAX},
        {{0x7FFFFFFF}, {0}, INT32_MAX},
        {{0}, {0x80000000}, INT32_MIN},
    };
    for (const Case& C : Cases) {
        // The compare takes one count for both sides, so unequal cases would read past the shorter
        // one.
        ASSERT_EQ(C.A.size(), C.B.size());
        EXPECT_EQ(QmfMemCmp(C.A.data(), C.B.data(), C.A.size()), C.Expected)
            << "first words " << (C.A.empty() ? 0 : C.A[0]) << ", " << (C.B.empty() ? 0 : C.B[0]);
    }
}

TEST(QmfMem, ScanMatchFindsAValueAnywhereAmongCountOnly)
{
    const uint32_t Values[] = {7, 0, 0xFFFFFFFF, 42, 9};
    for (uint32_t V : Values)
        EXPECT_TRUE(ScanMatch(Values, std::size(Values), V)) << V;
    EXPECT_FALSE(ScanMatch(Values, std::size(Values), 8));
    // The 9 is at index 4, just outside the first four values.
    EXPECT_FALSE(ScanMatch(Values, 4, 9)); // beyond Count
    EXPECT_TRUE(ScanMatch(Values, 1, 7));
    EXPECT_FALSE(ScanMatch(Values, 0, 7));
}

TEST(QmfMem, AdjustToAlignment)
{
    struct Case
    {
        size_t Len, Align, Expected;
    };
    // Lengths round up to the next multiple: 13 + 7 = 20, and clearing the low three bits gives
    // 16. Lengths already on a multiple stay.
    for (const Case& C : {Case{0, 8, 0}, Case{1, 8, 8}, Case{8, 8, 8}, Case{13, 8, 16},
                          Case{13, 4, 16}, Case{17, 4, 20}, Case{5, 1, 5}, Case{4095, 4096, 4096}})
        EXPECT_EQ(QmfAdjLen(C.Len, C.Align), C.Expected) << C.Len << " to " << C.Align;
    static_assert(QmfAdjLen(13, 8) == 16);

    // Buf must itself start on a multiple of 16, or the expected addresses below would not hold.
    alignas(16) char Buf[32];
    EXPECT_EQ(QmfAdjPtr(Buf, 16), Buf);
    EXPECT_EQ(QmfAdjPtr(Buf + 1, 16), Buf + 16);
    // Offset 9 rounds up to 16 at alignment 8 too.
    EXPECT_EQ(QmfAdjPtr(Buf + 9, 8), Buf + 16);
    EXPECT_EQ(QmfAdjPtr(Buf + 16, 16), Buf + 16);
}

} // namespace
