// The generic PDUs: body bytes on the wire for every image, receive constructors, the checks of
// Decode, and the values read back after a round trip.
#include "Qmf/CQmfGenericPdu.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::PduWireBytes;
using QmTest::SameBytes;

// Handed to each PDU of LayoutCases and expected back twice, from Deadline() and at offset 8 of
// the header.
constexpr uint32_t Deadline = 0x00C0FFEE;

// The EnvPS that every generic PDU of the library goes out in, with no serial number or tags.
CWire EnvPS(uint16_t PduID, uint16_t BodyLen)
{
    // The header takes 24 bytes: 1 + 1 + 2 + 2 + 2 up to the deadline, then four 32-bit fields.
    // The receive test below skips exactly this many bytes to reach the body.
    CWire W;
    // The type sits in the top two bits of the second byte: identifier 0x8011 has type 2, and 2 <<
    // 6 is 0x80.
    W.U8(0xF7).U8(uint8_t(CQmfPdu::PduType(PduID) << 6)).U16(PduID).U16(BodyLen).U16(0);
    W.U32(Deadline).U32(0xFFFFFFFF).U32(0).U32(0);
    return W;
}

// Make returns a newly allocated PDU, which the caller puts in a TQmfRef. Body is what must follow
// the header on the wire.
struct LayoutCase
{
    const char* Name;
    std::function<CTriPdu*()> Make;
    Bytes Body;
};

// The longest text that a 1023-byte field holds together with its NUL. With it, a field that
// starts or ends one byte off shows up at once.
const std::string Long1(1022, 'L');
const std::string Long2 = "second";

std::vector<LayoutCase> LayoutCases()
{
    // The List row captures this array by value because its function runs after LayoutCases has
    // returned; a reference would dangle by then.
    const uint32_t Entries[] = {0x0A0B0C0D, 2, 0xFFFFFFFE};
    // The constructors take flag and values before the strings, while the body has the strings
    // first. A single string is followed directly by its flag, 63 + 1 = 64 bytes. Two strings are
    // followed by the flag and a zero byte, 63 + 63 + 1 + 1 = 128. The list is sent with its 32
    // slots whatever its count, so three entries leave 29 zero slots and the body takes 4 + 32 * 4
    // = 132 bytes.
    return {
        {"1Value", [] { return new CQmfPdu_1Value(0x0006, Deadline, 0x01020304, DummyArg{}); },
         CWire().U32(0x01020304)},
        {"2Value", [] { return new CQmfPdu_2Value(0x0007, Deadline, 0x11121314, 0x21222324); },
         CWire().U32(0x11121314).U32(0x21222324)},
        {"32And64",
         [] { return new CQmfPdu_32And64(0x0008, Deadline, 0xA1A2A3A4, 0x0102030405060708ull); },
         CWire().U32(0xA1A2A3A4).U64(0x0102030405060708ull)},
        {"List", [Entries] { return new CQmfPdu_List(0x0009, Deadline, 3, Entries); },
         CWire().U32(3).U32(0x0A0B0C0D).U32(2).U32(0xFFFFFFFE).Zeros(29 * 4)},
        {"String", [] { return new CQmfPdu_String(0x000A, Deadline, 0x5F, "alpha"); },
         CWire().Text("alpha", 63).U8(0x5F)},
        {"2String", [] { return new CQmfPdu_2String(0x000B, Deadline, 2, "one", "two"); },
         CWire().Text("one", 63).Text("two", 63).U8(2).U8(0)},
        {"StringAndValue",
         [] { return new CQmfPdu_StringAndValue(0x4010, Deadline, 1, 0xCAFEBABE, "name"); },
         CWire().Text("name", 63).U8(1).U32(0xCAFEBABE)},
        {"StringAnd2Value",
         [] { return new CQmfPdu_StringAnd2Value(0x000C, Deadline, 3, 0x10, 0x20000000, "s"); },
         CWire().Text("s", 63).U8(3).U32(0x10).U32(0x20000000)},
        {"LongString", [] { return new CQmfPdu_LongString(0x000D, Deadline, 4, Long1.c_str()); },
         CWire().Text(Long1, 1023).U8(4)},
        {"2LongString",
         [] { return new CQmfPdu_2LongString(0x000E, Deadline, 5, Long2.c_str(), Long1.c_str()); },
         CWire().Text(Long2, 1023).Text(Long1, 1023).U8(5).U8(0)},
        {"LongStringAndValue",
         [] { return new CQmfPdu_LongStringAndValue(0x000F, Deadline, 6, 0x0BADF00D, "path/x"); },
         CWire().Text("path/x", 1023).U8(6).U32(0x0BADF00D)},
        {"LongStringAnd2Value",
         [] { return new CQmfPdu_LongStringAnd2Value(0x8011, Deadline, 7, 1, 2, "ev"); },
         CWire().Text("ev", 1023).U8(7).U32(1).U32(2)},
    };
}

TEST(CQmfGenericPdu, BodyOfEveryImageOnTheWire)
{
    for (const LayoutCase& Case : LayoutCases()) {
        SCOPED_TRACE(Case.Name);
        TQmfRef<CTriPdu> PduP(Case.Make());
        // EncSize covers the body only, without the 24 header bytes.
        EXPECT_EQ(PduP->EncSize(), Case.Body.size());
        EXPECT_EQ(PduP->Deadline(), Deadline);
        // The length in the header comes from the expected body, so a wrong body size fails here
        // as well. The largest body, 2048 bytes, fits the 16-bit field.
        const Bytes Expected =
            CWire().Raw(EnvPS(uint16_t(PduP->PduID()), uint16_t(Case.Body.size()))).Raw(Case.Body);
        EXPECT_TRUE(SameBytes(PduWireBytes(*PduP), Expected));
    }
}

// A PDU is converted once however often it is sent: a replay goes out unchanged.
TEST(CQmfGenericPdu, SendingAgainSendsTheSameBytes)
{
    for (const LayoutCase& Case : LayoutCases()) {
        SCOPED_TRACE(Case.Name);
        TQmfRef<CTriPdu> PduP(Case.Make());
        // The first capture is only a reference here; its content is checked against fixed bytes
        // in BodyOfEveryImageOnTheWire. A second conversion of the body would make the two
        // captures differ.
        const Bytes First = PduWireBytes(*PduP);
        EXPECT_TRUE(SameBytes(PduWireBytes(*PduP), First));
    }
}

// The bytes received for each image decode to the values sent.
TEST(CQmfGenericPdu, ReceivedBodiesDecodeToTheValuesSent)
{
    // Sends a PDU, plants its body in an empty receive image and decodes it, so that the getters
    // can be compared with the values given to the sender. The returned reference takes over RxP.
    const auto Receive = [](CTriPdu& Sent, CTriPdu* RxP) {
        const Bytes Wire = PduWireBytes(Sent);
        // The count is the size of the receiving image, so Sent and RxP must be of the same kind;
        // a larger RxP would read past the end of the captured bytes.
        std::memcpy(RxP->EncDataP(), Wire.data() + 24, RxP->EncSize());
        EXPECT_TRUE(RxP->Decode(nullptr, 0));
        return TQmfRef<CTriPdu>(RxP);
    };
    {
        CQmfPdu_2Value Sent(7, 0, 0x11121314, 0x21222324);
        auto RxP = Receive(Sent, new CQmfPdu_2Value(7, 8));
        // Receive hands back the base class, so the cast must name the class that was constructed
        // in the line above.
        const auto* P = static_cast<CQmfPdu_2Value*>(RxP.Get());
        EXPECT_EQ(P->Value1(), 0x11121314u);
        EXPECT_EQ(P->Value2(), 0x21222324u);
    }
    {
        CQmfPdu_32And64 Sent(8, 0, 0xA1A2A3A4, 0x0102030405060708ull);
        auto RxP = Receive(Sent, new CQmfPdu_32And64(8, 12));
        const auto* P = static_cast<CQmfPdu_32And64*>(RxP.Get());
        EXPECT_EQ(P->Value32(), 0xA1A2A3A4u);
        EXPECT_EQ(P->Value64(), 0x0102030405060708ull);
    }
    {
        const uint32_t Entries[] = {5, 6};
        CQmfPdu_List Sent(9, 0, 2, Entries);
        // Two entries still need the full 132 bytes, since the body size does not depend on the
        // count.
        auto RxP = Receive(Sent, new CQmfPdu_List(9, 132));
        const auto* P = static_cast<CQmfPdu_List*>(RxP.Get());
        EXPECT_EQ(P->Count(), 2u);
        EXPECT_EQ(P->Entry(0), 5u);
        EXPECT_EQ(P->Entry(1), 6u);
    }
    {
        // A short first string and a full second one show that the second is found by its fixed
        // offset of 1023 and not right behind the first text.
        CQmfPdu_2LongString Sent(14, 0, 9, "first", Long1.c_str());
        auto RxP = Receive(Sent, new CQmfPdu_2LongString(14, 2048));
        const auto* P = static_cast<CQmfPdu_2LongString*>(RxP.Get());
        EXPECT_STREQ(P->String1P(), "first");
        EXPECT_EQ(P->String2P(), Long1);
        EXPECT_EQ(P->Flag(), 9);
    }
    {
        CQmfPdu_LongStringAnd2Value Sent(17, 0, 7, 0xFFFF0000, 3, "ev");
        // 1023 bytes of text, 1 of flag and two 4-byte values make 1032.
        auto RxP = Receive(Sent, new CQmfPdu_LongStringAnd2Value(17, 1032));
        const auto* P = static_cast<CQmfPdu_LongStringAnd2Value*>(RxP.Get());
        EXPECT_STREQ(P->StringP(), "ev");
        EXPECT_EQ(P->Value1(), 0xFFFF0000u);
        EXPECT_EQ(P->Value2(), 3u);
    }
}

TEST(CQmfGenericPdu, StringsAreCutToTheirFieldWithTheFlagBehind)
{
    const std::string Seventy(70, 'c');
    CQmfPdu_String Short(0x000A, 0, 0xAB, Seventy.c_str());
    EXPECT_EQ(Short.EncSize(), 64u);
    const uint8_t* BodyP = Short.EncDataP();
    // The 63-byte field keeps 62 of the 70 characters, because its last byte is reserved for the
    // NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BodyP)), Seventy.substr(0, 62));
    EXPECT_EQ(BodyP[62], 0);
    // The flag follows the field directly, so a copy that ran one byte too far would overwrite it.
    EXPECT_EQ(BodyP[63], 0xAB);

    const std::string TooLong(1500, 'd');
    CQmfPdu_LongStringAndValue LongP(0x000F, 0, 1, 2, TooLong.c_str());
    // The same rule for the long field: 1500 characters are cut to 1022, the NUL is byte 1022 and
    // the flag is byte 1023.
    EXPECT_EQ(std::strlen(LongP.StringP()), 1022u);
    EXPECT_EQ(LongP.EncDataP()[1023], 1);

    // A null string is sent as an empty one and does not disturb the string behind it.
    CQmfPdu_2String Null(0x000B, 0, 0, nullptr, "b");
    EXPECT_STREQ(Null.String1P(), "");
    EXPECT_STREQ(Null.String2P(), "b");
}

struct ReceiveCase
{
    const char* Name;
    std::function<CTriPdu*(uint32_t Size)> Make;
    // The fixed body size of the image, which is also the only announced size that is not flagged.
    uint32_t EncSize;
};

std::vector<ReceiveCase> ReceiveCases()
{
    return {
        {"1Value", [](uint32_t S) { return new CQmfPdu_1Value(0x4000, S); }, 4},
        {"2Value", [](uint32_t S) { return new CQmfPdu_2Value(0x4000, S); }, 8},
        {"32And64", [](uint32_t S) { return new CQmfPdu_32And64(0x4000, S); }, 12},
        {"List", [](uint32_t S) { return new CQmfPdu_List(0x4000, S); }, 132},
        {"String", [](uint32_t S) { return new CQmfPdu_String(0x4000, S); }, 64},
        {"2String", [](uint32_t S) { return new CQmfPdu_2String(0x4000, S); }, 128},
        {"StringAndValue", [](uint32_t S) { return new CQmfPdu_StringAndValue(0x4000, S); }, 68},
        {"StringAnd2Value", [](uint32_t S) { return new CQmfPdu_StringAnd2Value(0x4000, S); }, 72},
        {"LongString", [](uint32_t S) { return new CQmfPdu_LongString(0x4000, S); }, 1024},
        {"2LongString", [](uint32_t S) { return new CQmfPdu_2LongString(0x4000, S); }, 2048},
        {"LongStringAndValue", [](uint32_t S) { return new CQmfPdu_LongStringAndValue(0x4000, S); },
         1028},
        {"LongStringAnd2Value",
         [](uint32_t S) { return new CQmfPdu_LongStringAnd2Value(0x4000, S); }, 1032},
    };
}

TEST(CQmfGenericPdu, ReceiveConstructorsFlagAnnouncedSizesThatDiffer)
{
    for (const ReceiveCase& Case : ReceiveCases()) {
        SCOPED_TRACE(Case.Name);
        // The right size, one that is too small, one that is a byte too large, and nothing at all.
        for (uint32_t Size : {Case.EncSize, Case.EncSize - 4, Case.EncSize + 1, 0u}) {
            TQmfRef<CTriPdu> PduP(Case.Make(Size));
            // The image keeps its own size whatever was announced, so the difference is reported
            // through BadSize and the constructor itself does not fail.
            EXPECT_EQ(PduP->EncSize(), Case.EncSize);
            EXPECT_EQ(PduP->BadSize(), Size != Case.EncSize) << Size;
            // The identifier 0x4000 has 1 in its top two bits, which is the response type.
            EXPECT_EQ(PduP->PduType(), CTriPdu::PduResponse);
            // A received image counts as being in wire form from the start. A PDU built for
            // sending starts out the other way, as the last test of this file shows.
            EXPECT_TRUE(static_cast<CQmfPdu*>(PduP.Get())->Encoded());
        }
    }
    TQmfRef<CTriPdu> ShortP(new CQmfPdu_String(0x4000, 60));
    EXPECT_TRUE(ShortP->BadSize());
}

// Every string field of a received body must hold a NUL within the field.
TEST(CQmfGenericPdu, DecodeRefusesAStringFieldWithoutNul)
{
    struct Case
    {
        const char* Name;
        std::function<CTriPdu*()> Make;
        // A body with two strings has two entries, and each is spoiled on its own. The second
        // field begins right behind the first, at 63 or 1023.
        std::vector<std::pair<uint32_t, uint32_t>> Fields; // body offset and size
    };
    const Case Cases[] = {
        {"String", [] { return new CQmfPdu_String(0x4000, 64); }, {{0, 63}}},
        {"2String", [] { return new CQmfPdu_2String(0x4000, 128); }, {{0, 63}, {63, 63}}},
        {"StringAndValue", [] { return new CQmfPdu_StringAndValue(0x4000, 68); }, {{0, 63}}},
        {"StringAnd2Value", [] { return new CQmfPdu_StringAnd2Value(0x4000, 72); }, {{0, 63}}},
        {"LongString", [] { return new CQmfPdu_LongString(0x4000, 1024); }, {{0, 1023}}},
        {"2LongString",
         [] { return new CQmfPdu_2LongString(0x4000, 2048); },
         {{0, 1023}, {1023, 1023}}},
        {"LongStringAndValue",
         [] { return new CQmfPdu_LongStringAndValue(0x4000, 1028); },
         {{0, 1023}}},
        {"LongStringAnd2Value",
         [] { return new CQmfPdu_LongStringAnd2Value(0x4000, 1032); },
         {{0, 1023}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const auto& [Off, Size] : C.Fields) {
            TQmfRef<CTriPdu> PduP(C.Make());
            // With the whole field filled there is no NUL left in it. The byte behind the field
            // may well be zero, as the start of the second string is, so the search must end at
            // the field and not at the first zero of the body.
            std::memset(PduP->EncDataP() + Off, 'Z', Size);
            EXPECT_FALSE(PduP->Decode(nullptr, 0)) << "field at " << Off;
            TQmfRef<CTriPdu> FitsP(C.Make());
            // One byte less leaves the last byte as the constructor set it. The decode succeeds
            // only because a new image is zero there and in its other string fields.
            std::memset(FitsP->EncDataP() + Off, 'Z', Size - 1);
            EXPECT_TRUE(FitsP->Decode(nullptr, 0)) << "NUL in the last byte of field at " << Off;
        }
    }
}

TEST(CQmfGenericPdu, DecodeRefusesAListCountAboveThirtyTwo)
{
    // The image has 32 slots, so 32 is the largest count whose entries all lie inside the body.
    // The last value would also catch a signed comparison, where it would count as -1.
    for (const auto& [Count, Ok] : {std::pair{32u, true}, {33u, false}, {0xFFFFFFFFu, false}}) {
        TQmfRef<CQmfPdu_List> PduP(new CQmfPdu_List(0x4000, 132));
        // 4 bytes of count and 32 * 4 = 128 of entries fill the 132-byte body.
        const Bytes Body = CWire().U32(Count).Zeros(128);
        std::memcpy(PduP->EncDataP(), Body.data(), Body.size());
        EXPECT_EQ(PduP->Decode(nullptr, 0), Ok) << Count;
    }
}

TEST(CQmfGenericPdu, PduTypeIsTheTopTwoBitsOfTheIdentifier)
{
    // The type is bits 14 and 15: 0x4085 >> 14 is 1 and 0x3FFF >> 14 is 0. The last case sets bit
    // 16, which must be masked off, or the result would be 5 instead of 1.
    const std::pair<uint32_t, uint8_t> Cases[] = {{6, 0},      {0x4085, 1}, {0x8040, 2},
                                                  {0xC000, 3}, {0x3FFF, 0}, {0x10000 | 0x4001, 1}};
    for (const auto& [PduID, Type] : Cases)
        EXPECT_EQ(CQmfPdu::PduType(PduID), Type) << PduID;
    CQmfPdu_1Value Event(0x8040, 0, 0, DummyArg{});
    EXPECT_EQ(Event.PduType(), CTriPdu::PduEvent);
    // The type moved to the top of a byte, 2 << 6, as in the second byte of the header.
    EXPECT_EQ(Event.PduInfo(), 0x80);
    EXPECT_TRUE(Event.UseLog());
    // Building the PDU does not convert it yet, so its values are still in host form.
    EXPECT_FALSE(Event.Encoded());
}

} // namespace
