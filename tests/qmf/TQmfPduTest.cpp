// PDUs made of one or two records: packed bodies, conversion by the records' own overloads, the
// encode-once rule and the receive side.
#include "Qmf/TQmfPdu.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::PduWireBytes;
using QmTest::SameBytes;

// A two-word key as the interfaces define their records: converted field by field.
struct TestKey
{
    uint32_t Hi;
    uint32_t Lo;
};

// Converts the key in place. The leading :: is needed, because inside this namespace the overload
// for TestKey hides the global ones for plain integers.
void QmfToXdr(TestKey* KeyP)
{
    ::QmfToXdr(&KeyP->Hi);
    ::QmfToXdr(&KeyP->Lo);
}

// Has to cover the same fields as QmfToXdr, or a received key would come out partly in wire order.
void QmfFromXdr(TestKey* KeyP)
{
    ::QmfFromXdr(&KeyP->Hi);
    ::QmfFromXdr(&KeyP->Lo);
}

using KeyAndShort = TQmfPdu_TwoItem<TestKey, uint16_t, 0x0031, 60>;
using KeyAndValue = TQmfPdu_TwoItem<TestKey, uint32_t, 0x0032, 10>;
using ShortThenWord = TQmfPdu_TwoItem<uint16_t, uint32_t, 0x8033, 5>;
using OneWord = TQmfPdu_OneItem<unsigned int, 16518, 5>;
using OneKey = TQmfPdu_OneItem<TestKey, 0x0034, 10>;

TEST(TQmfPdu, RecordsArePackedWithoutPadding)
{
    // The key takes 8 bytes and the short 2, which makes 10; an ordinary struct of the two would
    // be padded to 12.
    static_assert(KeyAndShort::Image::NetSizeOf() == 10);
    static_assert(KeyAndValue::Image::NetSizeOf() == 12);
    static_assert(ShortThenWord::Image::NetSizeOf() == 6);
    static_assert(ShortThenWord::Image::OffsetOf<1>() == 2);
    static_assert(OneKey::Image::NetSizeOf() == 8);

    // The deadline is the last argument plus the timeout in the type: 100 + 60 = 160.
    KeyAndShort Pdu(TestKey{0x01020304, 0x05060708}, 0x090A, DummyArg{}, 100);
    EXPECT_EQ(Pdu.EncSize(), 10u);
    EXPECT_EQ(Pdu.Deadline(), 160u);
    CWire Expected;
    // The header is 24 bytes long. Its size field says 10, while the body is followed by two zero
    // bytes that bring it to 12.
    Expected.U8(0xF7).U8(0).U16(0x0031).U16(10).U16(0);
    Expected.U32(160).U32(0xFFFFFFFF).U32(0).U32(0);
    Expected.U32(0x01020304).U32(0x05060708).U16(0x090A).Zeros(2);
    EXPECT_TRUE(SameBytes(PduWireBytes(Pdu), Expected));

    ShortThenWord Event(0xBEEF, 0x11223344, DummyArg{}, 0);
    const Bytes Wire = PduWireBytes(Event);
    EXPECT_TRUE(SameBytes(Bytes(Wire.begin() + 24, Wire.end()),
                          CWire().U16(0xBEEF).U32(0x11223344).Zeros(2)));
    EXPECT_EQ(Wire[1], 0x80) << "type from the identifier";
}

TEST(TQmfPdu, OneItemCarriesItsIdentifierAndTimeout)
{
    OneWord Pdu(0x41100006, DummyArg{}, 7);
    EXPECT_EQ(Pdu.PduID(), 16518u);
    EXPECT_EQ(Pdu.PduType(), CTriPdu::PduResponse);
    EXPECT_EQ(Pdu.Deadline(), 12u);
    EXPECT_EQ(Pdu.EncSize(), 4u);
    // 0x06 is the lowest byte of 0x41100006, so this check holds on a little-endian host.
    EXPECT_EQ(Pdu.EncDataP()[0], 0x06) << "host order until encoded";
    unsigned int Value = 0;
    Pdu.Value(&Value);
    EXPECT_EQ(Value, 0x41100006u);
    const Bytes Wire = PduWireBytes(Pdu);
    EXPECT_TRUE(SameBytes(Bytes(Wire.begin() + 24, Wire.end()), CWire().U32(0x41100006)));
}

TEST(TQmfPdu, EncodingTwiceConvertsOnce)
{
    KeyAndValue Pdu(TestKey{1, 2}, 3, DummyArg{}, 0);
    EXPECT_FALSE(Pdu.Encoded());
    ASSERT_TRUE(Pdu.Encode(nullptr, 0));
    EXPECT_TRUE(Pdu.Encoded());
    // On a little-endian host a second conversion would swap the bytes back, so a repeated Encode
    // must leave the body alone.
    ASSERT_TRUE(Pdu.Encode(nullptr, 0));
    const Bytes Body(Pdu.EncDataP(), Pdu.EncDataP() + Pdu.EncSize());
    EXPECT_TRUE(SameBytes(Body, CWire().U32(1).U32(2).U32(3)));
    EXPECT_TRUE(SameBytes(PduWireBytes(Pdu), PduWireBytes(Pdu)));
}

TEST(TQmfPdu, ReceivedBodyDecodesToTheValuesSent)
{
    KeyAndShort Sent(TestKey{0xA0A1A2A3, 0xB0B1B2B3}, 0xC0C1, DummyArg{}, 0);
    const Bytes Wire = PduWireBytes(Sent);

    // The receiving constructor takes the size of the body and starts in the encoded state; the
    // bytes are copied in afterwards, and Decode then converts them and clears that state.
    TQmfRef<KeyAndShort> RxP(new KeyAndShort(10));
    EXPECT_FALSE(RxP->BadSize());
    EXPECT_TRUE(RxP->Encoded());
    EXPECT_EQ(RxP->PduID(), 0x0031u);
    // EncSize is 10, so the two padding bytes on the wire are not copied.
    std::memcpy(RxP->EncDataP(), Wire.data() + 24, RxP->EncSize());
    ASSERT_TRUE(RxP->Decode(nullptr, 0));
    EXPECT_FALSE(RxP->Encoded());
    TestKey Key{};
    uint16_t Short = 0;
    RxP->Value1(&Key);
    RxP->Value2(&Short);
    EXPECT_EQ(Key.Hi, 0xA0A1A2A3u);
    EXPECT_EQ(Key.Lo, 0xB0B1B2B3u);
    EXPECT_EQ(Short, 0xC0C1);

    // Only the exact size is accepted. Even 12, the padded length, is bad, and the object keeps
    // its own size of 10 whatever was announced.
    for (uint32_t Size : {0u, 8u, 12u, 0xFFFFu}) {
        TQmfRef<KeyAndShort> BadP(new KeyAndShort(Size));
        EXPECT_TRUE(BadP->BadSize()) << Size;
        EXPECT_EQ(BadP->EncSize(), 10u);
    }
}

} // namespace
