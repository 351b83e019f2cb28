// The Exp form: lengths at every range boundary, exact bytes, and the bounded decoder on short
// input.
#include "Qmf/QmfExp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pairs a value with its exact encoding, seven bits per byte, low bits first, with bit 7 set while
// more bytes follow. The table drives the encoder, the size function and both decoders, and its
// prefixes serve as truncated input. Decoders return the number of bytes read, with 0 for refusal.
struct ExpCase
{
    uint32_t Value;
    std::vector<uint8_t> Bytes;
};

// Neighbours such as 0x7F and 0x80 sit on either side of a length change. For 0x1123 the low seven
// bits are 0x23, stored as 0xA3 because more follows, and the rest is 0x22.
const ExpCase kExpCases[] = {
    {0, {0x00}},
    {1, {0x01}},
    {0x7F, {0x7F}},
    {0x80, {0x80, 0x01}},
    {0x3FFF, {0xFF, 0x7F}},
    {0x4000, {0x80, 0x80, 0x01}},
    {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
    {0x200000, {0x80, 0x80, 0x80, 0x01}},
    {0xFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    {0x10000000, {0x80, 0x80, 0x80, 0x80, 0x01}},
    {0x1123, {0xA3, 0x22}},
    {0xDABB5603, {0x83, 0xAC, 0xED, 0xD5, 0x0D}},
    {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
};

TEST(QmfExp, EncodesDecodesAndSizesEveryRangeBoundary)
{
    for (const ExpCase& C : kExpCases) {
        SCOPED_TRACE(testing::Message() << std::hex << C.Value);
        uint8_t Buf[8];
        // The filler shows, in the check of Buf[Len], that the encoder writes nothing past its
        // result.
        std::memset(Buf, 0xEE, sizeof Buf);
        const uint32_t Len = QmfToExp(Buf, C.Value);
        ASSERT_EQ(Len, C.Bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(Buf, Buf + Len), C.Bytes);
        EXPECT_EQ(Buf[Len], 0xEE);
        EXPECT_EQ(QmfExpSize(C.Value), Len);

        uint32_t Value = 0;
        EXPECT_EQ(QmfFromExp(Buf, &Value), Len);
        EXPECT_EQ(Value, C.Value);
        Value = 0;
        // The bound is exactly the encoded length, so the last byte must still be accepted.
        EXPECT_EQ(QmfFromExp(Buf, Len, &Value), Len);
        EXPECT_EQ(Value, C.Value);
    }
}

TEST(QmfExp, DecoderStopsAfterTheFifthByte)
{
    // Bit 7 on the fifth byte does not extend the value; its bits above the fourth are dropped.
    const uint8_t Bytes[] = {0x81, 0x80, 0x80, 0x80, 0xF2, 0x55};
    uint32_t Value = 0;
    EXPECT_EQ(QmfFromExp(Bytes, &Value), 5u);
    // The fifth byte 0xF2 gives its low four bits, 2 << 28 = 0x20000000, and the first byte adds
    // 1.
    EXPECT_EQ(Value, 0x20000001u);
    Value = 0;
    EXPECT_EQ(QmfFromExp(Bytes, sizeof Bytes, &Value), 5u);
    EXPECT_EQ(Value, 0x20000001u);
}

TEST(QmfExp, BoundedDecoderRefusesValuesThatRunPastTheInput)
{
    for (const ExpCase& C : kExpCases) {
        SCOPED_TRACE(testing::Message() << std::hex << C.Value);
        // Stops one short of the full length, so each prefix lacks at least its last byte.
        for (size_t Avail = 0; Avail < C.Bytes.size(); ++Avail) {
            // Exactly Avail bytes on the heap, so that a read past them is caught under ASan.
            std::vector<uint8_t> Short(C.Bytes.begin(), C.Bytes.begin() + Avail);
            uint32_t Value = 0x12345678;
            EXPECT_EQ(QmfFromExp(Short.data(), Avail, &Value), 0u) << "avail " << Avail;
            // A refusal leaves the caller's value untouched.
            EXPECT_EQ(Value, 0x12345678u);
        }
    }
    uint32_t Value = 0;
    EXPECT_EQ(QmfFromExp(nullptr, 0, &Value), 0u);
}

TEST(QmfExp, SequenceRoundTrip)
{
    std::vector<uint32_t> Values;
    // Powers of two and their predecessors, from 1 and 0 up to 0x80000000 and 0x7FFFFFFF.
    for (uint32_t Shift = 0; Shift < 32; ++Shift) {
        Values.push_back(1u << Shift);
        Values.push_back((1u << Shift) - 1);
    }
    std::vector<uint8_t> Buf(Values.size() * QmfExpMaxSize);
    size_t Off = 0;
    for (uint32_t V : Values)
        Off += QmfToExp(Buf.data() + Off, V);
    // Cut to the bytes written, so the bounded decoder sees the true end and In can be compared
    // with it.
    Buf.resize(Off);

    size_t In = 0;
    for (uint32_t V : Values) {
        uint32_t Got = 0;
        const uint32_t Len = QmfFromExp(Buf.data() + In, Buf.size() - In, &Got);
        // A length of 0 would leave In in place and make the later comparisons meaningless.
        ASSERT_NE(Len, 0u);
        EXPECT_EQ(Got, V);
        In += Len;
    }
    EXPECT_EQ(In, Buf.size());
}

} // namespace
