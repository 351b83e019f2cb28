// CRC-16/ARC and the framework's CRC-32: check values, stored order, continuation, and
// agreement with independent computations over varied lengths and alignments.
#include "Qmf/QmfCrc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The CRC functions are checked against known values for these nine digits, then against a slow
// bitwise computation over random data. Other tests split data in two and pass the first part's
// CRC on as the start value of the second. The array also holds a terminating zero, so callers
// pass a length of 9.
const char kCheck[] = "123456789";

// Bit-at-a-time reflected CRCs with initial value 0 and no final XOR, independent of the
// library's tables.
template <typename T> T BitwiseCrc(const uint8_t* P, size_t Len, T ReflectedPoly)
{
    T Crc = 0;
    for (size_t i = 0; i < Len; ++i) {
        // In the reflected form a byte enters at the low end and bits leave to the right.
        Crc ^= P[i];
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 1) ? static_cast<T>((Crc >> 1) ^ ReflectedPoly) : static_cast<T>(Crc >> 1);
    }
    return Crc;
}

std::vector<uint8_t> RandomBytes(size_t Len, uint32_t Seed)
{
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 Gen(Seed);
    std::vector<uint8_t> Bytes(Len);
    for (uint8_t& B : Bytes)
        B = static_cast<uint8_t>(Gen());
    return Bytes;
}

TEST(QmfCrc, CheckValuesOverTheNineDigits)
{
    // Differs from the common CRC-32 check value because this one starts at 0 and has no final
    // XOR.
    EXPECT_EQ(QmfGenCrc32(9, kCheck), 0x2DFD2D88u);
    EXPECT_EQ(QmfChkCrc16(9, kCheck), 0xBB3D);
    EXPECT_EQ(QmfGenCrc16(9, kCheck, 0), 0xBB3D);
    // With length 0 the pointer is not read, and the start value comes back.
    EXPECT_EQ(QmfGenCrc32(0, nullptr), 0u);
    EXPECT_EQ(QmfChkCrc16(0, nullptr), 0);
}

TEST(QmfCrc, StoredCrc16IsLeastSignificantFirstAndChecksToZero)
{
    uint8_t Buf[12];
    std::memcpy(Buf, kCheck, 9);
    // A guard behind the two CRC bytes.
    Buf[11] = 0x77;
    QmfSetCrc16(9, Buf);
    EXPECT_EQ(Buf[9], 0x3D);
    EXPECT_EQ(Buf[10], 0xBB);
    EXPECT_EQ(Buf[11], 0x77);
    // Running the CRC over data plus its own stored CRC, low byte first, cancels to 0. A receiver
    // can check a message without taking the CRC out.
    EXPECT_EQ(QmfChkCrc16(11, Buf), 0);

    Buf[4] ^= 0x10;
    EXPECT_NE(QmfChkCrc16(11, Buf), 0);
}

TEST(QmfCrc, Crc16ContinuesARunningValue)
{
    const std::vector<uint8_t> Data = RandomBytes(1000, 16);
    // 0 and 1000 make one of the parts empty.
    for (size_t Split : {0, 1, 7, 500, 999, 1000}) {
        const uint16_t Head = QmfGenCrc16(Split, Data.data(), 0);
        EXPECT_EQ(QmfGenCrc16(Data.size() - Split, Data.data() + Split, Head),
                  QmfChkCrc16(Data.size(), Data.data()))
            << Split;

        std::vector<uint8_t> Tail(Data.begin() + Split, Data.end());
        // QmfSetCrc16 writes two bytes behind the data, so the room must exist first.
        Tail.resize(Tail.size() + 2);
        QmfSetCrc16(Data.size() - Split, Tail.data(), Head);
        // The check gives 0 only when it starts from the same Head.
        EXPECT_EQ(QmfGenCrc16(Tail.size(), Tail.data(), Head), 0) << Split;
    }
}

TEST(QmfCrc, Crc32ContinuesARunningValue)
{
    const std::vector<uint8_t> Data = RandomBytes(1000, 17);
    const uint32_t Whole = QmfGenCrc32(Data.size(), Data.data());
    for (size_t Split : {0, 1, 7, 500, 999, 1000}) {
        const uint32_t Head = QmfGenCrc32(Split, Data.data());
        EXPECT_EQ(QmfGenCrc32(Data.size() - Split, Data.data() + Split, Head), Whole) << Split;
    }
}

TEST(QmfCrc, AgreeWithIndependentComputationsAtEveryAlignment)
{
    // The 16 spare bytes keep the longest run inside: offset 7 plus 4096 is 4103.
    const std::vector<uint8_t> Data = RandomBytes(4096 + 16, 32);
    for (size_t Offset = 0; Offset < 8; ++Offset) {
        for (size_t Len : {1, 3, 8, 15, 16, 17, 63, 64, 255, 1000, 4096}) {
            const uint8_t* P = Data.data() + Offset;
            EXPECT_EQ(QmfGenCrc32(Len, P), BitwiseCrc<uint32_t>(P, Len, 0xEDB88320u))
                << "offset " << Offset << " len " << Len;
            EXPECT_EQ(QmfChkCrc16(Len, P), BitwiseCrc<uint16_t>(P, Len, 0xA001))
                << "offset " << Offset << " len " << Len;
        }
    }
}

} // namespace
