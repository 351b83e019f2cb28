// Envelope reassembly from stream bytes: kind bytes, partial reads, frames back to back and
// improper input.
#include "ZerER/CTriEnvDecoder.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

using QmTest::Bytes;
using QmTest::CWire;

TEST(CTriEnvDecoder, KindByteGivesSizeAndEveryOtherByteIsImproper)
{
    // Sizes count the kind byte itself: after 0xF0 with size 20, 19 bytes are still wanted. 0xF6
    // is a gap in the range and counts as improper.
    const std::map<uint8_t, uint32_t> Proper = {{0xF0, 20}, {0xF1, 44},  {0xF2, 56}, {0xF3, 24},
                                                {0xF4, 24}, {0xF5, 256}, {0xF7, 24}, {0xF8, 28}};
    // An int counter, since a uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int Byte = 0; Byte < 256; ++Byte) {
        const uint8_t Kind = uint8_t(Byte);
        CTriEnvDecoder D;
        ASSERT_EQ(D.Wanted(), 1u);
        *D.WriteP() = Kind;
        const auto It = Proper.find(Kind);
        const CTriEnvDecoder::Result R = D.Advance(1);
        if (It == Proper.end()) {
            EXPECT_EQ(R, CTriEnvDecoder::Improper) << Byte;
            EXPECT_EQ(D.Kind(), Kind);
            // Nothing more is wanted after an improper byte, so a loop that reads while Wanted is
            // above zero ends here too and has to look at the state.
            EXPECT_EQ(D.Wanted(), 0u);
            EXPECT_EQ(TriEnvSize(Kind), 0u);
        } else {
            EXPECT_EQ(R, CTriEnvDecoder::NeedMore) << Byte;
            EXPECT_EQ(D.Size(), It->second);
            EXPECT_EQ(D.Wanted(), It->second - 1);
            EXPECT_EQ(TriEnvSize(Kind), It->second);
        }
    }
}

// A 24-byte envelope: two single bytes, three 16-bit fields and four 32-bit ones. PDU id 6, body
// length 5, deadline 99 and source tag 1 are fixed; only the serial number varies, to tell frames
// apart.
Bytes EnvPSBytes(uint32_t SerN)
{
    return CWire().U8(0xF7).U8(0x00).U16(6).U16(5).U16(0).U32(99).U32(SerN).U32(0).U32(1);
}

TEST(CTriEnvDecoder, ByteAtATimeAndWholeBufferAgree)
{
    const Bytes Data = EnvPSBytes(42);
    CTriEnvDecoder D;
    for (size_t i = 0; i < Data.size(); ++i) {
        // Checked before each byte, so every prefix of 0 to 23 bytes must still ask for more and
        // only the 24th completes the envelope.
        ASSERT_EQ(D.State(), CTriEnvDecoder::NeedMore) << i;
        uint32_t Used = 0;
        D.Feed(&Data[i], 1, &Used);
        ASSERT_EQ(Used, 1u);
    }
    ASSERT_EQ(D.State(), CTriEnvDecoder::Complete);
    const TriRxPduHead Head = D.PduHead();
    EXPECT_EQ(Head.PduID, 6);
    EXPECT_EQ(Head.BodyLen, 5);
    EXPECT_EQ(Head.Deadline, 99u);
    EXPECT_EQ(Head.SerN, 42u);
    EXPECT_EQ(Head.SrcTag, 1u);
    EXPECT_EQ(Head.OdaLen, 0u);
    EXPECT_FALSE(Head.HasOda());
}

// A read straight into the decoder's buffer, as a connection does it.
TEST(CTriEnvDecoder, DirectReadsStopAtTheEndOfTheEnvelope)
{
    const Bytes Data = EnvPSBytes(7);
    CTriEnvDecoder D;
    size_t Off = 0;
    while (D.Wanted() > 0) {
        // The first round can take just the kind byte, as the size is unknown until then. The
        // remaining 23 bytes go in as 5, 5, 5, 5 and 3.
        const uint32_t Count = std::min<uint32_t>(D.Wanted(), 5);
        std::memcpy(D.WriteP(), &Data[Off], Count);
        Off += Count;
        D.Advance(Count);
    }
    EXPECT_EQ(Off, Data.size());
    EXPECT_EQ(D.State(), CTriEnvDecoder::Complete);
    EXPECT_EQ(D.PduHead().SerN, 7u);
}

TEST(CTriEnvDecoder, FeedLeavesTheNextFrameUntouched)
{
    Bytes Data = EnvPSBytes(1);
    const Bytes Second = EnvPSBytes(2);
    Data.insert(Data.end(), Second.begin(), Second.end());
    CTriEnvDecoder D;
    uint32_t Used = 0;
    ASSERT_EQ(D.Feed(Data.data(), uint32_t(Data.size()), &Used), CTriEnvDecoder::Complete);
    // Of the 48 bytes offered only 24 are taken; the caller continues at that offset.
    EXPECT_EQ(Used, 24u);
    EXPECT_EQ(D.PduHead().SerN, 1u);

    uint32_t More = 0;
    // The result is still Complete although no byte was used, so going by the result alone would
    // count the first frame twice.
    EXPECT_EQ(D.Feed(Data.data() + Used, 24, &More), CTriEnvDecoder::Complete);
    EXPECT_EQ(More, 0u) << "a complete envelope takes nothing until Reset";
    D.Reset();
    ASSERT_EQ(D.Feed(Data.data() + Used, 24, &More), CTriEnvDecoder::Complete);
    EXPECT_EQ(D.PduHead().SerN, 2u);
}

TEST(CTriEnvDecoder, ImproperKindStopsAtItsByte)
{
    for (uint8_t Kind : {uint8_t(0xF6), uint8_t(0x00), uint8_t(0xF9)}) {
        // The second byte is a proper kind, yet it stays unread: the decoder doesn't search for
        // the next good envelope.
        const Bytes Data = {Kind, 0xF0, 0, 0};
        CTriEnvDecoder D;
        uint32_t Used = 0;
        EXPECT_EQ(D.Feed(Data.data(), uint32_t(Data.size()), &Used), CTriEnvDecoder::Improper);
        EXPECT_EQ(Used, 1u);
        EXPECT_EQ(D.Kind(), Kind);
        EXPECT_FALSE(D.IsPdu());
    }
}

TEST(CTriEnvDecoder, UnterminatedPeerTextsComeBackTerminated)
{
    // 12 bytes of fixed fields and 32 letters make the 44 bytes of this kind. The letters fill
    // both texts to the brim, leaving no terminator in the input.
    Bytes Data = CWire().U8(0xF1).U8(1).U8(2).U8(0).U32(0).U32(0);
    Data.insert(Data.end(), 32, 'A');
    CTriEnvDecoder D;
    uint32_t Used = 0;
    ASSERT_EQ(D.Feed(Data.data(), uint32_t(Data.size()), &Used), CTriEnvDecoder::Complete);
    const TriEnv_I0 E = D.EnvI0();
    // The last of 16 bytes gives way to the terminator; without it, strlen would run on past the
    // field.
    EXPECT_EQ(std::strlen(E.AccountId), 15u);
    EXPECT_EQ(std::strlen(E.Password), 15u);
}

} // namespace
