// Collections of provisioning records: the capacity of a buffer, decoding bounded by it (a count
// the data does not hold is refused and converts nothing), encoding back to the wire image, the
// collections made to send and their wire images, and the caller errors that stop the process.
#include "Interface/TDpiCltn.h"
#include "DpiTestData.h"
#include "Qmf/CQmfPool.h"
#include "support/QmfAssertDeath.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using namespace DpiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// Puts a collection over the given bytes as if they had just arrived, so it starts encoded and its
// count is still unchecked.
template <typename T> TQmfRef<TDpiCltn<T>> Received(const Bytes& Data)
{
    return new TDpiCltn<T>(Segment(Data));
}

// Capacity is the length less the four count bytes, divided by the row size and rounded down. With
// 555 bytes, 551 remain: one device of 276 bytes, or 137 keys of 4. Lengths below four must give
// 0, since an unsigned subtraction would wrap to a huge capacity.
TEST(TDpiCltn, CapacityIsWhatTheBufferHoldsBeyondTheCount)
{
    const struct
    {
        uint32_t Len, DeviceRows, KeyRows;
    } Cases[] = {
        {0, 0, 0},    {3, 0, 0},    {4, 0, 0},     {8, 0, 1},
        {279, 0, 68}, {280, 1, 69}, {555, 1, 137}, {556, 2, 138},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Len);
        // The count in these bytes is zero throughout, which shows that capacity follows from the
        // length alone.
        const Bytes Data(C.Len, 0);
        EXPECT_EQ(Received<DpiDevice>(Data)->MaxRowCnt(), C.DeviceRows);
        EXPECT_EQ(Received<DpiU32Key>(Data)->MaxRowCnt(), C.KeyRows);
        EXPECT_EQ(Received<DpiDevice>(Data)->Size(), C.Len);
    }
    EXPECT_EQ(TDpiCltn<DpiDevice>(nullptr).MaxRowCnt(), 0u) << "no data at all";
}

TEST(TDpiCltn, DecodeTakesOnlyACountTheDataHolds)
{
    const Bytes OneDevice = DeviceWire(7, "Smith");
    // Decoding succeeds when the count is present and no larger than the capacity. Spare bytes
    // after the rows are accepted: 200 more are less than a device, so the capacity stays 1.
    const struct
    {
        const char* Name;
        Bytes Data;
        bool Decodes;
        uint32_t Rows;
    } Cases[] = {
        {"no rows in four bytes", CltnWire(0, {}), true, 0},
        {"a row in four bytes", CltnWire(1, {}), false, 0},
        {"one device in 280 bytes", CltnWire(1, OneDevice), true, 1},
        {"two devices in 280 bytes", CltnWire(2, OneDevice), false, 0},
        {"a count of 2^32-1", CltnWire(0xFFFFFFFF, OneDevice), false, 0},
        {"one device and some bytes", CltnWire(1, Cat(OneDevice, Bytes(200, 9))), true, 1},
        {"no count", Bytes{0, 0, 0}, false, 0},
        {"nothing", Bytes{}, false, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The test keeps its own reference to the segment. The collection converts in place, so
        // the bytes can be inspected through DataP afterwards.
        TQmfRef<CTriOda> DataP = Segment(C.Data);
        TDpiCltn<DpiDevice> Cltn(DataP);
        EXPECT_TRUE(Cltn.Encoded());
        EXPECT_EQ(Cltn.Decode(), C.Decodes);
        // A refused collection stays encoded and reports no rows, whatever its count claims.
        EXPECT_EQ(Cltn.Encoded(), !C.Decodes);
        EXPECT_EQ(Cltn.CurRowCnt(), C.Rows);
        if (!C.Decodes) {
            EXPECT_TRUE(SameBytes(BytesOf(DataP), C.Data)) << "nothing converted";
        }
    }
}

TEST(TDpiCltn, DecodedRowsReadInHostOrderAndEncodeBackToTheWire)
{
    // Each row is 36 bytes, a 4-byte key and a 32-byte name. The key 0x01020304 has four different
    // bytes, so a missing or doubled byte swap can't go unnoticed.
    const Bytes Wire = CltnWire(2, CWire().U32(7).Text("seven", 32).U32(0x01020304).Text("x", 32));
    TQmfRef<CTriOda> DataP = Segment(Wire);
    TDpiCltn<DpiU32AndNameKey> Cltn(DataP);
    EXPECT_EQ(Cltn.CurRowCnt(), 2u) << "the count, while encoded";
    EXPECT_EQ(Cltn.Used(), Wire.size());
    ASSERT_TRUE(Cltn.Decode());
    EXPECT_EQ(Cltn.Used(), 0u) << "nothing to send while decoded";
    EXPECT_EQ(Cltn.Row(0).Key, 7u);
    EXPECT_EQ(Text(Cltn.Row(0).Name), "seven");
    EXPECT_EQ(Cltn.Row(1).Key, 0x01020304u);
    // A second conversion would swap the keys back to wire order, so Decode must do nothing on
    // decoded rows. The repeated Encode below checks the same in the other direction.
    EXPECT_TRUE(Cltn.Decode()) << "decoded already: nothing to do";
    EXPECT_EQ(Cltn.Row(1).Key, 0x01020304u);
    Cltn.Row(1).Key = 9;
    Cltn.Encode();
    Cltn.Encode();
    Bytes Expected = Wire;
    // The second key starts at offset 4 + 36 = 40 and travels with its high byte first, so the 9
    // lands in byte 43 and bytes 40 to 42 become zero.
    Expected[4 + 36 + 3] = 9;
    Expected[4 + 36] = Expected[4 + 36 + 1] = Expected[4 + 36 + 2] = 0;
    EXPECT_TRUE(SameBytes(BytesOf(DataP), Expected));
    EXPECT_EQ(Cltn.Used(), Wire.size());
}

TEST(TDpiCltn, CollectionToSendStartsEmptyZeroedAndDecoded)
{
    TDpiCltn<DpiDevice> Cltn(2, nullptr);
    EXPECT_FALSE(Cltn.Encoded());
    EXPECT_EQ(Cltn.MaxRowCnt(), 2u);
    EXPECT_EQ(Cltn.CurRowCnt(), 0u);
    EXPECT_EQ(Cltn.Size(), 4u + 2 * 276);
    EXPECT_EQ(Cltn.Used(), 0u);
    FillDevice(Cltn.AddRow(), 7, "Smith");
    DpiDevice& Second = Cltn.AddRow();
    // FillDevice sets only some fields, and DeviceWire expects zeros in the others, so the
    // comparison below depends on fresh rows being cleared.
    EXPECT_EQ(Second.DeviceId, 0u) << "zero-filled";
    FillDevice(Second, 8, "Jones");
    Cltn.Encode();
    EXPECT_TRUE(SameBytes(BytesOf(&Cltn),
                          CltnWire(2, Cat(DeviceWire(7, "Smith"), DeviceWire(8, "Jones")))));
    ASSERT_TRUE(Cltn.Decode());
    EXPECT_EQ(Text(Cltn.Row(1).LastName), "Jones");
    Cltn.RowCnt(1);
    EXPECT_EQ(Cltn.CurRowCnt(), 1u);
}

// Covers three starting states: decoded rows, encoded rows with trailing bytes, and an encoded
// count that its data can't hold.
TEST(TDpiCltn, WireImageIsACopyInWireOrderAndLeavesTheCollection)
{
    TDpiCltn<DpiDevice> Cltn(3, nullptr);
    FillDevice(Cltn.AddRow(), 7, "Smith");
    TQmfRef<CTriOda> ImageP = Cltn.WireImage(nullptr);
    EXPECT_TRUE(SameBytes(BytesOf(ImageP), CltnWire(1, DeviceWire(7, "Smith"))));
    EXPECT_FALSE(Cltn.Encoded());
    EXPECT_EQ(Cltn.Row(0).DeviceId, 7u);
    // This field travels low byte first, as 44 33 22 11 in DeviceWire, unlike DeviceId, whose high
    // byte goes first.
    EXPECT_EQ(Cltn.Row(0).RxpDevParam1, 0x11223344u);

    const Bytes Wire = CltnWire(1, DeviceWire(9, "Brown"));
    TDpiCltn<DpiDevice> Encoded(Segment(Cat(Wire, Bytes(7, 0xEE))));
    EXPECT_TRUE(SameBytes(BytesOf(Encoded.WireImage(nullptr)), Wire)) << "its count and rows";
    // The count says five but only one row is there, so the image is an empty collection: four
    // zero bytes and no rows.
    TDpiCltn<DpiDevice> Undecodable(Segment(CltnWire(5, DeviceWire(9, "Brown"))));
    EXPECT_TRUE(SameBytes(BytesOf(Undecodable.WireImage(nullptr)), CltnWire(0, {})));
}

TEST(TDpiCltn, AllocationBeyondThePoolOrFourGigabytesIsRefused)
{
    TQmfRef<CQmfPool> TinyP = QmfCreateMallocPool(600, false, "tiny");
    // Three devices need 4 + 3 * 276 = 832 bytes, more than the 600 of the pool.
    EXPECT_THROW(TDpiCltn<DpiDevice>(3, TinyP.Get()), std::bad_alloc);
    // With 400000 rows the total passes 2^32 once a row exceeds 10737 bytes. A size kept in 32
    // bits would wrap and yield a buffer too small for its capacity.
    EXPECT_THROW(TDpiCltn<DpiCanGroup>(400000, nullptr), std::bad_alloc);
    TDpiCltn<DpiDevice> Sent(1, nullptr);
    Sent.AddRow();
    // The collection itself has its memory; only the copy fails, as its 280 bytes don't fit into
    // 16.
    EXPECT_THROW(Sent.WireImage(QmfCreateMallocPool(16, false, "none").Get()), std::bad_alloc);
}

// The order matters: Row(0) must fail while the count is 0, although the capacity is 1, and AddRow
// fails only after the single row is taken. The quoted texts are the asserted expressions, so
// renaming those members means changing them here.
TEST(TDpiCltnDeathTest, RowsBeyondTheCountOrTheCapacityStopTheProcess)
{
    TDpiCltn<DpiU32Key> Cltn(1, nullptr);
    EXPECT_QMF_ASSERT(Cltn.Row(0), "i < m_RowCnt");
    Cltn.AddRow().Key = 1;
    EXPECT_QMF_ASSERT(Cltn.AddRow(), "m_RowCnt < m_MaxRowCnt");
    EXPECT_QMF_ASSERT(Cltn.RowCnt(2), "Count <= m_MaxRowCnt");
}

} // namespace
