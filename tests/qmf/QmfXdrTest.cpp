// Wire-order conversion: byte order in memory, the no-op for doubles and the constant form.
#include "Qmf/QmfXdr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

namespace {

// Checks the conversions between host byte order and the wire's most significant byte first,
// partly at compile time and partly in memory. HasByteSwapSC is false unless the call to
// QmfByteSwapSC compiles for the type, which turns a refused operand into a testable value instead
// of a build error. The run-time tests cover conversion in place, by value and through byte
// pointers. The swapped values they expect presume a little-endian host.
template <typename T, typename = void> struct HasByteSwapSC : std::false_type
{
};
template <typename T>
struct HasByteSwapSC<T, std::void_t<decltype(QmfByteSwapSC(std::declval<T>()))>> : std::true_type
{
};

// The constant form must refuse 64-bit operands at compile time and work in constant
// expressions for the others.
static_assert(!HasByteSwapSC<uint64_t>::value && !HasByteSwapSC<int64_t>::value &&
              !HasByteSwapSC<unsigned long long>::value);
static_assert(HasByteSwapSC<uint16_t>::value && HasByteSwapSC<uint32_t>::value);
static_assert(QmfByteSwapSC(uint16_t{0x1234}) == 0x3412);
static_assert(QmfByteSwapSC(uint32_t{0x12345678}) == 0x78563412u);
// -2 is 0xFFFFFFFE, so its lowest byte, 0xFE, moves to the top.
static_assert(QmfByteSwapSC(int32_t{-2}) == int32_t(0xFEFFFFFF));

// Copies the object's bytes in memory order, which comparing integers could not show. The caller
// names N, and the assertion ties it to the size of T.
template <typename T, size_t N> std::array<uint8_t, N> BytesOf(const T& Val)
{
    static_assert(sizeof(T) == N);
    std::array<uint8_t, N> Bytes;
    std::memcpy(Bytes.data(), &Val, N);
    return Bytes;
}

TEST(QmfXdr, FieldsBecomeMostSignificantByteFirstAndBack)
{
    uint16_t U16 = 0x0102;
    int16_t I16 = -2; // 0xFFFE
    uint32_t U32 = 0x01020304;
    int32_t I32 = -0x01020305; // 0xFEFDFCFB
    // Each byte differs from the others, so any misplaced byte shows up.
    uint64_t U64 = 0x0102030405060708;
    int64_t I64 = -0x0102030405060709; // 0xFEFDFCFBFAF9F8F7

    QmfToXdr(&U16);
    QmfToXdr(&I16);
    QmfToXdr(&U32);
    QmfToXdr(&I32);
    QmfToXdr(&U64);
    QmfToXdr(&I64);
    EXPECT_EQ((BytesOf<uint16_t, 2>(U16)), (std::array<uint8_t, 2>{1, 2}));
    EXPECT_EQ((BytesOf<int16_t, 2>(I16)), (std::array<uint8_t, 2>{0xFF, 0xFE}));
    EXPECT_EQ((BytesOf<uint32_t, 4>(U32)), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ((BytesOf<int32_t, 4>(I32)), (std::array<uint8_t, 4>{0xFE, 0xFD, 0xFC, 0xFB}));
    EXPECT_EQ((BytesOf<uint64_t, 8>(U64)), (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ((BytesOf<int64_t, 8>(I64)),
              (std::array<uint8_t, 8>{0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7}));

    QmfFromXdr(&U16);
    QmfFromXdr(&I16);
    QmfFromXdr(&U32);
    QmfFromXdr(&I32);
    QmfFromXdr(&U64);
    QmfFromXdr(&I64);
    EXPECT_EQ(U16, 0x0102);
    EXPECT_EQ(I16, -2);
    EXPECT_EQ(U32, 0x01020304u);
    EXPECT_EQ(I32, -0x01020305);
    EXPECT_EQ(U64, 0x0102030405060708u);
    EXPECT_EQ(I64, -0x0102030405060709);
}

TEST(QmfXdr, ValueFormsAndDoublesUntouched)
{
    EXPECT_EQ(QmfByteSwap(uint16_t{0xA1B2}), 0xB2A1);
    EXPECT_EQ(QmfToXdr(uint32_t{0xA1B2C3D4}), 0xD4C3B2A1u);
    // The swap moves 0x80 into the sign bit, so a positive input comes back negative.
    EXPECT_EQ(QmfFromXdr(int16_t{0x0080}), int16_t(0x8000));

    const double Original = -1234.5678e-9;
    double Field = Original;
    QmfToXdr(&Field);
    // Comparing bytes instead of values proves that the representation itself was left alone.
    EXPECT_EQ(std::memcmp(&Field, &Original, sizeof Field), 0);
    QmfFromXdr(&Field);
    EXPECT_EQ(std::memcmp(&Field, &Original, sizeof Field), 0);
}

TEST(QmfXdr, BytePointerFormsReadAndWriteFourBytesAtAnyOffset)
{
    uint8_t Buf[9] = {};
    // Offsets 1 and 5 are not multiples of four, so the byte-pointer forms must cope with
    // unaligned addresses. The result is the number of bytes handled, and the zero at index 0
    // shows that nothing before the target was touched.
    EXPECT_EQ(QmfToXdr(Buf + 1, 0xDEADBEEF), 4u);
    EXPECT_EQ(QmfToXdr(Buf + 5, 0x00000102), 4u);
    const uint8_t Expected[9] = {0, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 1, 2};
    EXPECT_EQ(std::memcmp(Buf, Expected, sizeof Buf), 0);

    uint32_t A = 0, B = 0;
    EXPECT_EQ(QmfFromXdr(Buf + 1, &A), 4u);
    EXPECT_EQ(QmfFromXdr(Buf + 5, &B), 4u);
    EXPECT_EQ(A, 0xDEADBEEFu);
    EXPECT_EQ(B, 0x102u);
}

} // namespace
