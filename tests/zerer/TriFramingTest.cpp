// Framing of outgoing PDUs (envelope choice, envelope in front of the body, padded blocks) and
// the split of incoming blocks, checked on the bytes that go out and come back in.
#include "ZerER/TriFraming.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfPdu.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/TriEnvelopes.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::PduWireBytes;
using QmTest::SameBytes;

using FiveBytePdu = TQmfPdu_TwoItem<uint32_t, uint8_t, 0x0123, 10>;

// Frames outgoing PDUs with TriFrameTx or TriFrameMc and compares the result with frames written
// by hand, then takes received bytes apart with the decoder, TriSplitRx and ParseFrame. The
// envelope sits directly in front of the encoded body, and the ODA, if there is one, follows the
// body. Body and ODA are each padded to a multiple of four on the wire, while the lengths in the
// envelope stay unpadded. The receiver therefore has to work out the padding again from those
// lengths.
TEST(TriFraming, EnvelopeKindFollowsSourceTagShortFormAndOda)
{
    struct Case
    {
        uint32_t SrcTag;
        bool AllowNS;
        bool Oda;
        uint8_t Kind;
        uint32_t EnvSize;
    };
    // The source tag is left out only if it is zero and the short form is allowed. {0, true} gives
    // P or PA, but {0, false} still sends PS or PAS with a zero tag. The source tag and the ODA
    // length add four bytes each to the 20 of P.
    const Case Cases[] = {
        {0, false, false, TriEnvKind_PS, 24}, {0, false, true, TriEnvKind_PAS, 28},
        {0, true, false, TriEnvKind_P, 20},   {0, true, true, TriEnvKind_PA, 24},
        {9, true, false, TriEnvKind_PS, 24},  {9, true, true, TriEnvKind_PAS, 28},
        {9, false, false, TriEnvKind_PS, 24}, {9, false, true, TriEnvKind_PAS, 28},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "src " << C.SrcTag << " ns " << C.AllowNS << " oda " << C.Oda);
        TQmfRef<CQmfPdu_1Value> PduP(new CQmfPdu_1Value(6, 0, 1, DummyArg{}));
        PduP->SrcTag(C.SrcTag);
        PduP->AllowNS(C.AllowNS);
        if (C.Oda) PduP->Attach(new CQmfSegOda(4, nullptr), false);
        EXPECT_EQ(TriTxEnvKind(*PduP), C.Kind);
        const TriTxFrame Frame = TriFrameTx(*PduP);
        // Envelope and body form one block that starts in the space before EncDataP. For PAS it
        // begins 28 bytes earlier and is 28 + 4 = 32 bytes long.
        EXPECT_EQ(Frame.Head.DataP, PduP->EncDataP() - C.EnvSize);
        EXPECT_EQ(Frame.Head.Len, C.EnvSize + 4);
        EXPECT_EQ(Frame.Head.DataP[0], C.Kind);
    }
}

TEST(TriFraming, FiveByteBodyInEnvPSIsPaddedToThirtyTwo)
{
    // The deadline given as 1000 is expected on the wire as 1010; the difference is the 10 in the
    // last template argument of FiveBytePdu.
    TQmfRef<FiveBytePdu> PduP(new FiveBytePdu(0xA1B2C3D4, 0x7E, DummyArg{}, 1000));
    PduP->SerN(17);
    PduP->DstTag(3);
    PduP->SrcTag(4);
    const Bytes Wire = PduWireBytes(*PduP);
    CWire Expected;
    Expected.U8(0xF7).U8(0x00).U16(0x0123).U16(5).U16(0);
    Expected.U32(1010).U32(17).U32(3).U32(4);
    // Three zero bytes bring the 5-byte body to 8, and 24 + 8 makes 32, while the length field
    // above still says 5.
    Expected.U32(0xA1B2C3D4).U8(0x7E).Zeros(3);
    EXPECT_TRUE(SameBytes(Wire, Expected));

    // The receiver reads the 24-byte envelope, then 8 body bytes of which the PDU takes 5.
    CTriEnvDecoder D;
    uint32_t Used = 0;
    ASSERT_EQ(D.Feed(Wire.data(), uint32_t(Wire.size()), &Used), CTriEnvDecoder::Complete);
    EXPECT_EQ(Used, 24u);
    const TriRxSplit Split = TriSplitRx(D.PduHead().BodyLen, PduP->EncSize());
    EXPECT_EQ(Split.Total, 8u);
    EXPECT_EQ(Split.Into, 5u);
    EXPECT_EQ(Split.Drop, 3u);
}

TEST(TriFraming, TenByteOdaInEnvPASTravelsAsTwelveWithLengthTen)
{
    TQmfRef<CQmfPdu_1Value> PduP(new CQmfPdu_1Value(0x4001, 55, 0x01020304, DummyArg{}));
    PduP->SerN(0x10);
    TQmfRef<CQmfSegOda> OdaP(new CQmfSegOda(10, nullptr));
    std::memcpy(OdaP->DataP(), "0123456789", 10);
    PduP->Attach(OdaP.Get(), false);
    const Bytes Wire = PduWireBytes(*PduP);
    CWire Expected;
    // The info byte matches the top bits of the PDU id: 0x4001 gives 0x40, as 0x8002 gives 0x80
    // and 0x0123 gives 0x00 in the other tests.
    Expected.U8(0xF8).U8(0x40).U16(0x4001).U16(4).U16(0);
    // The ODA length is sent as 10 although 12 bytes follow, so the receiver can tell data from
    // padding. Both tags go out as zero words.
    Expected.U32(55).U32(0x10).U32(10).U32(0).U32(0);
    Expected.U32(0x01020304);
    Expected.Raw("0123456789", 10).Zeros(2);
    EXPECT_TRUE(SameBytes(Wire, Expected));
}

// A process buffer whose capacity is exactly its used length: the padding comes from outside
// the buffer instead of being read past its end.
TEST(TriFraming, OdaPaddingBeyondItsCapacityIsSentAsZeros)
{
    TQmfRef<CQmfProcBufOda> OdaP(new CQmfProcBufOda(10));
    ASSERT_EQ(OdaP->Used(), 10u);
    ASSERT_EQ(OdaP->Size(), 10u);
    // A nonzero fill tells the last real byte from the padding behind it.
    std::memset(OdaP->DataP(), 0xEE, 10);
    TQmfRef<CQmfPdu_1Value> PduP(new CQmfPdu_1Value(6, 0, 0, DummyArg{}));
    PduP->Attach(OdaP.Get(), false);
    const TriTxFrame Frame = TriFrameTx(*PduP);
    // The block points at the buffer itself and stops at its 10 bytes. The 2 bytes up to 12 are
    // only counted in OdaZeros, and the sender has to supply them.
    EXPECT_EQ(Frame.Oda.DataP, OdaP->DataP());
    EXPECT_EQ(Frame.Oda.Len, 10u);
    EXPECT_EQ(Frame.OdaZeros, 2u);
    const Bytes Wire = PduWireBytes(*PduP);
    ASSERT_EQ(Wire.size(), 28u + 4 + 12);
    EXPECT_EQ(Wire[28 + 4 + 9], 0xEE);
    EXPECT_EQ(Wire[28 + 4 + 10], 0);
    EXPECT_EQ(Wire[28 + 4 + 11], 0);
}

TEST(TriFraming, ShortFormEnvP)
{
    TQmfRef<CQmfPdu_2Value> PduP(new CQmfPdu_2Value(0x8002, 9, 1, 2));
    PduP->AllowNS(true);
    PduP->DstTag(0xFEEDBEEF);
    CWire Expected;
    Expected.U8(0xF0).U8(0x80).U16(0x8002).U16(8).U16(0);
    // No serial number was set, and the field goes out as 0xFFFFFFFF. DstTag is the last word
    // because P has no source tag.
    Expected.U32(9).U32(0xFFFFFFFF).U32(0xFEEDBEEF);
    Expected.U32(1).U32(2);
    EXPECT_TRUE(SameBytes(PduWireBytes(*PduP), Expected));
}

TEST(TriFraming, MulticastDatagramIsEnvMAndPaddedBody)
{
    TQmfRef<FiveBytePdu> PduP(new FiveBytePdu(0x01020304, 5, DummyArg{}, 0));
    // The body has to be encoded before framing, because the block is read straight from the PDU's
    // own buffer below.
    ASSERT_TRUE(PduP->Encode(nullptr, 0));
    const uint8_t Tag[2] = {0x2B, 0xA1};
    const TriTxBlock Block = TriFrameMc(*PduP, Tag);
    // The multicast envelope takes 8 bytes and has no deadline or serial number. With the body
    // padded from 5 to 8 the datagram is 16 bytes long.
    EXPECT_EQ(Block.DataP, PduP->EncDataP() - 8);
    CWire Expected;
    Expected.U8(0xF6).U8(0x2B).U8(0xA1).U8(0).U16(0x0123).U16(5);
    Expected.U32(0x01020304).U8(5).Zeros(3);
    EXPECT_TRUE(SameBytes(Bytes(Block.DataP, Block.DataP + Block.Len), Expected));
}

TEST(TriFraming, IncomingBlockSplit)
{
    struct Case
    {
        uint64_t Len;
        uint32_t Capacity;
        uint64_t Total;
        uint32_t Into;
        uint64_t Drop;
    };
    // Total is Len rounded up to four, Into is the smaller of Len and Capacity, and Drop is the
    // rest of Total. A length of 5 with room for 5 gives 8, 5 and 3. Total and Drop need 64 bits
    // because 0xFFFFFFFF rounds up to 0x100000000.
    const Case Cases[] = {
        {150, 100, 152, 100, 52}, // truncatable PDU with a 100-byte buffer
        {5, 5, 8, 5, 3},          // padding beyond an odd body
        {8, 16, 8, 8, 0},         // shorter than the buffer
        {0, 16, 0, 0, 0},
        {0xFFFFFFFF, 16, 0x100000000, 16, 0x100000000 - 16}, // no wrap on a hostile length
    };
    for (const Case& C : Cases) {
        const TriRxSplit S = TriSplitRx(C.Len, C.Capacity);
        EXPECT_EQ(S.Total, C.Total) << C.Len;
        EXPECT_EQ(S.Into, C.Into) << C.Len;
        EXPECT_EQ(S.Drop, C.Drop) << C.Len;
    }
}

// Sent bytes, taken apart as a receiver does, rebuild the PDU that was sent.
TEST(TriFraming, SentFrameReadsBackIntoAReceivePdu)
{
    TQmfRef<CQmfPdu_StringAndValue> SentP(
        new CQmfPdu_StringAndValue(0x4010, 77, 1, 0xDEADBEEF, "hello"));
    SentP->SerN(0x1234);
    SentP->DstTag(8);
    SentP->SrcTag(9);
    SentP->PduInfo(uint8_t(SentP->PduInfo() | 0x2A));
    TQmfRef<CQmfSegOda> OdaP(new CQmfSegOda(3, nullptr));
    std::memcpy(OdaP->DataP(), "xyz", 3);
    SentP->Attach(OdaP.Get(), false);
    Bytes Wire = PduWireBytes(*SentP);
    // The first byte of a following frame; the parser must stop before it, which the FrameLen
    // check below confirms.
    const Bytes Next = {0xF0};
    Wire.insert(Wire.end(), Next.begin(), Next.end());

    const auto Frame = QmTest::ParseFrame(Wire);
    ASSERT_TRUE(Frame);
    EXPECT_EQ(Frame->FrameLen, Wire.size() - 1);
    EXPECT_EQ(Frame->Oda, Bytes({'x', 'y', 'z'}));

    // Built from the id and body length found on the wire, not from the values that were sent.
    TQmfRef<CQmfPdu_StringAndValue> RxP(
        new CQmfPdu_StringAndValue(Frame->Head.PduID, Frame->Head.BodyLen));
    EXPECT_FALSE(RxP->BadSize());
    // The body bytes do not contain PduInfo, deadline, serial number or tags, so those reach the
    // new PDU only through this call.
    Frame->Head.ApplyTo(*RxP);
    // Guards the copy below, which would otherwise run past the buffer if the sizes differed.
    ASSERT_EQ(Frame->Body.size(), RxP->EncSize());
    std::memcpy(RxP->EncDataP(), Frame->Body.data(), Frame->Body.size());
    ASSERT_TRUE(RxP->Decode(nullptr, 0));
    EXPECT_STREQ(RxP->StringP(), "hello");
    EXPECT_EQ(RxP->Flag(), 1);
    EXPECT_EQ(RxP->Value(), 0xDEADBEEFu);
    EXPECT_EQ(RxP->PduInfo(), 0x6A) << "low bits of PduInfo travel unchanged";
    EXPECT_EQ(RxP->PduType(), CTriPdu::PduResponse);
    EXPECT_EQ(RxP->Deadline(), 77u);
    EXPECT_EQ(RxP->SerN(), 0x1234u);
    EXPECT_EQ(RxP->DstTag(), 8u);
    EXPECT_EQ(RxP->SrcTag(), 9u);
}

} // namespace
