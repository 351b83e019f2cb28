// Byte layouts of the nine envelopes in wire order, and the decoder's view of the same bytes.
#include "ZerER/TriEnvelopes.h"
#include "ZerER/CTriEnvDecoder.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// Fills one sample of each envelope with known values, converts it with ToXdr and compares the raw
// struct bytes with an expectation written field by field. The Sample functions feed the layout
// table, the round trip, the decoder test and the peek test, so a changed sample value also has to
// change in the expected bytes and in the literals further down. WireOf takes its envelope by
// value, so only a copy is converted. It copies sizeof E bytes, so padding inside the struct would
// show up as a mismatch.
template <typename Env> Bytes WireOf(Env E)
{
    E.ToXdr();
    const uint8_t* P = reinterpret_cast<const uint8_t*>(&E);
    return Bytes(P, P + sizeof E);
}

TriEnv_I0 SampleI0()
{
    // The kind byte is not set in the samples, yet the expected bytes begin with 0xF1 here, so it
    // has to come from the envelope type itself.
    TriEnv_I0 E;
    E.Tag[0] = 0x2B;
    E.Tag[1] = 0xA7;
    // All four bytes differ, so a field left in little-endian host order or swapped twice cannot
    // match.
    E.Version = 0x01020304;
    E.MaxPend = 10;
    TriEnvSetText(E.AccountId, "operator");
    TriEnvSetText(E.Password, "secret");
    return E;
}

TriEnv_I1 SampleI1()
{
    TriEnv_I1 E;
    E.Tag[0] = 0x2B;
    E.Tag[1] = 0xA9;
    E.Version = 2;
    TriEnvSetText(E.AccountId, "ops");
    TriEnvSetText(E.Password, "pw");
    E.SessionId = 0xCAFEF00D;
    E.MaxPend = 40;
    E.LastTxSerN = 0x11223344;
    // This value reads the same in either byte order, so it checks position and width only;
    // LastTxSerN above checks the order.
    E.LastRxSerN = 0xFFFFFFFF;
    return E;
}

TriEnv_A SampleA()
{
    TriEnv_A E;
    E.Tag[0] = 0x10;
    E.Tag[1] = 0xA7;
    E.Version = 0;
    E.SessionId = 0x00ABCDEF;
    E.MaxPend = 0;
    E.LastTxSerN = 7;
    E.LastRxSerN = 0x80000001;
    return E;
}

TriEnv_R SampleR()
{
    TriEnv_R E;
    E.Result = 0x41100203;
    return E;
}

template <typename Env> Env SamplePdu()
{
    // Needs only Head and DstTag, so one template serves P, PA, PS and PAS. OdaLen and SrcTag
    // exist in some kinds only and are added by the callers.
    Env E;
    E.Head.PduInfo = 0x40 | 0x05;
    E.Head.PduID = 0x4085;
    E.Head.BodyLen = 0x0123;
    E.Head.Deadline = 0xA0B0C0D0;
    E.Head.SerN = 0x00000102;
    E.DstTag = 0x0D0D0D0D;
    return E;
}

TriEnv_PA SamplePA()
{
    TriEnv_PA E = SamplePdu<TriEnv_PA>();
    // Needs more than 16 bits, so an OdaLen cut to the width of BodyLen would be noticed.
    E.OdaLen = 0x00010002;
    return E;
}

TriEnv_PS SamplePS()
{
    TriEnv_PS E = SamplePdu<TriEnv_PS>();
    E.SrcTag = 0x5A5A0001;
    return E;
}

TriEnv_PAS SamplePAS()
{
    TriEnv_PAS E = SamplePdu<TriEnv_PAS>();
    E.OdaLen = 10;
    E.SrcTag = 0x5A5A0002;
    return E;
}

TriEnv_M SampleM()
{
    TriEnv_M E;
    E.Tag[0] = 0x2B;
    E.Tag[1] = 0xA1;
    E.PduID = 0x8040;
    E.BodyLen = 72;
    return E;
}

// The common start of the four PDU envelopes for the sample values.
CWire PduHead(uint8_t Kind)
{
    // These 16 bytes include two zero bytes after the body length, which put the deadline at
    // offset 8. The words that follow keep the order OdaLen, DstTag, SrcTag, giving 20, 24, 24 and
    // 28 bytes for P, PA, PS and PAS.
    CWire W;
    W.U8(Kind).U8(0x45).U16(0x4085).U16(0x0123).U16(0).U32(0xA0B0C0D0).U32(0x102);
    return W;
}

struct LayoutCase
{
    const char* Name;
    // A function, so the conversion runs inside the test loop under the trace with the case name,
    // while Expected is computed when the table is built.
    std::function<Bytes()> Actual;
    Bytes Expected;
};

std::vector<LayoutCase> LayoutCases()
{
    return {
        {"EnvI0", [] { return WireOf(SampleI0()); },
         [] {
             CWire W;
             W.U8(0xF1).U8(0x2B).U8(0xA7).U8(0);
             W.U32(0x01020304).U32(10);
             W.Text("operator", 16).Text("secret", 16);
             return W.Data();
         }()},
        {"EnvI1", [] { return WireOf(SampleI1()); },
         [] {
             CWire W;
             W.U8(0xF2).U8(0x2B).U8(0xA9).U8(0);
             W.U32(2).Text("ops", 16).Text("pw", 16);
             W.U32(0xCAFEF00D).U32(40).U32(0x11223344).U32(0xFFFFFFFF);
             return W.Data();
         }()},
        {"EnvA", [] { return WireOf(SampleA()); },
         [] {
             CWire W;
             W.U8(0xF3).U8(0x10).U8(0xA7).U8(0);
             W.U32(0).U32(0x00ABCDEF).U32(0).U32(7).U32(0x80000001);
             return W.Data();
         }()},
        {"EnvR", [] { return WireOf(SampleR()); },
         CWire().U8(0xF5).Zeros(3).U32(0).U32(0x41100203).U32(0).Zeros(240)},
        {"EnvP", [] { return WireOf(SamplePdu<TriEnv_P>()); }, PduHead(0xF0).U32(0x0D0D0D0D)},
        {"EnvPA", [] { return WireOf(SamplePA()); }, PduHead(0xF4).U32(0x00010002).U32(0x0D0D0D0D)},
        {"EnvPS", [] { return WireOf(SamplePS()); }, PduHead(0xF7).U32(0x0D0D0D0D).U32(0x5A5A0001)},
        {"EnvPAS", [] { return WireOf(SamplePAS()); },
         PduHead(0xF8).U32(10).U32(0x0D0D0D0D).U32(0x5A5A0002)},
        {"EnvM", [] { return WireOf(SampleM()); },
         CWire().U8(0xF6).U8(0x2B).U8(0xA1).U8(0).U16(0x8040).U16(72)},
    };
}

TEST(TriEnvelopes, WireLayoutOfEveryKind)
{
    for (const LayoutCase& Case : LayoutCases()) {
        SCOPED_TRACE(Case.Name);
        EXPECT_TRUE(SameBytes(Case.Actual(), Case.Expected));
    }
}

TEST(TriEnvelopes, FromXdrUndoesToXdr)
{
    TriEnv_I1 E = SampleI1();
    E.ToXdr();
    E.FromXdr();
    const TriEnv_I1 Original = SampleI1();
    // Compares whole structs, so the bytes behind "ops" and "pw" count too. Two separately built
    // samples match only because the text fields are filled to their end.
    EXPECT_EQ(std::memcmp(&E, &Original, sizeof E), 0);
}

TEST(TriEnvelopes, TextFieldsAreTruncatedAndZeroFilled)
{
    TriEnv_I0 E;
    // Without this fill, a zero already in the field could stand in for a missing terminator.
    std::memset(E.AccountId, 'x', sizeof E.AccountId);
    TriEnvSetText(E.AccountId, "a-very-long-account-name");
    // The 16-byte field keeps 15 characters and the terminator.
    EXPECT_STREQ(E.AccountId, "a-very-long-acc");
    TriEnvSetText(E.AccountId, "ab");
    // The longer text from before must leave nothing behind the shorter one.
    for (size_t i = 2; i < sizeof E.AccountId; ++i)
        EXPECT_EQ(E.AccountId[i], '\0') << i;
    TriEnvSetText(E.AccountId, nullptr);
    EXPECT_STREQ(E.AccountId, "");
}

// The decoder turns each stream envelope's bytes back into the values sent.
TEST(TriEnvelopes, DecoderReadsBackEachStreamKind)
{
    // Uses a new decoder for each envelope and expects one Feed to complete it and consume every
    // byte. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    auto Decode = [](const Bytes& Data) {
        CTriEnvDecoder D;
        uint32_t Used = 0;
        EXPECT_EQ(D.Feed(Data.data(), uint32_t(Data.size()), &Used), CTriEnvDecoder::Complete);
        EXPECT_EQ(Used, Data.size());
        return D;
    };
    {
        const TriEnv_I0 E = Decode(WireOf(SampleI0())).EnvI0();
        EXPECT_EQ(E.Tag[0], 0x2B);
        EXPECT_EQ(E.Tag[1], 0xA7);
        EXPECT_EQ(E.Version, 0x01020304u);
        EXPECT_EQ(E.MaxPend, 10u);
        EXPECT_STREQ(E.AccountId, "operator");
        EXPECT_STREQ(E.Password, "secret");
    }
    {
        const TriEnv_I1 E = Decode(WireOf(SampleI1())).EnvI1();
        EXPECT_EQ(E.SessionId, 0xCAFEF00Du);
        EXPECT_EQ(E.MaxPend, 40u);
        EXPECT_EQ(E.LastTxSerN, 0x11223344u);
        EXPECT_EQ(E.LastRxSerN, 0xFFFFFFFFu);
        EXPECT_STREQ(E.AccountId, "ops");
    }
    {
        const TriEnv_A E = Decode(WireOf(SampleA())).EnvA();
        EXPECT_EQ(E.SessionId, 0x00ABCDEFu);
        EXPECT_EQ(E.LastRxSerN, 0x80000001u);
    }
    EXPECT_EQ(Decode(WireOf(SampleR())).EnvR().Result, 0x41100203u);

    // PAS carries both optional words, so this one kind exercises OdaLen and SrcTag along with the
    // common fields.
    const TriRxPduHead P = Decode(WireOf(SamplePAS())).PduHead();
    EXPECT_EQ(P.Kind, TriEnvKind_PAS);
    EXPECT_EQ(P.PduInfo, 0x45);
    EXPECT_EQ(P.PduID, 0x4085);
    EXPECT_EQ(P.BodyLen, 0x0123);
    EXPECT_EQ(P.Deadline, 0xA0B0C0D0u);
    EXPECT_EQ(P.SerN, 0x102u);
    EXPECT_EQ(P.OdaLen, 10u);
    EXPECT_EQ(P.DstTag, 0x0D0D0D0Du);
    EXPECT_EQ(P.SrcTag, 0x5A5A0002u);
    EXPECT_TRUE(P.HasOda());
    EXPECT_TRUE(P.HasSrcTag());
}

TEST(TriEnvelopes, MulticastHeadIsPeekedNotStreamed)
{
    const Bytes Data = CWire().Raw(WireOf(SampleM())).Zeros(72);
    TriEnv_M E;
    ASSERT_TRUE(TriPeekMc(Data.data(), uint32_t(Data.size()), &E));
    EXPECT_EQ(E.PduID, 0x8040);
    EXPECT_EQ(E.BodyLen, 72);
    EXPECT_EQ(E.Tag[1], 0xA1);
    // The 8-byte envelope plus 72 body bytes.
    EXPECT_EQ(TriMcDatagramLen(E), 80u);
    // One byte short of a whole envelope.
    EXPECT_FALSE(TriPeekMc(Data.data(), 7, &E));
    // At 24 bytes this is long enough for a multicast head, so the refusal has to come from the
    // kind byte.
    const Bytes Stream = WireOf(SamplePS());
    EXPECT_FALSE(TriPeekMc(Stream.data(), uint32_t(Stream.size()), &E));
}

} // namespace
