// Multicast datagrams to events without a socket: only an event of the client's protocol, of
// the length its head announces and with a body that fits its PDU, comes out, decoded.
#include "ZerER/TriMcEvent.h"

#include "ZerER/CTriEnvDecoder.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

namespace {

using namespace QmTest;

// Builds a datagram as an 8-byte head (four single bytes, then the PDU id and the announced
// length, two bytes each) followed by Body. BodyLen is written as given and not checked against
// Body, so a case can announce a length that its body does not have.
Bytes Datagram(uint8_t Tag1, uint16_t PduID, uint16_t BodyLen, const Bytes& Body)
{
    return CWire().U8(0xF6).U8(TestTag0).U8(Tag1).U8(0).U16(PduID).U16(BodyLen).Raw(Body).Data();
}

struct McCase
{
    const char* Name;
    Bytes Data;
    bool Delivered;
};

TEST(TriMcEvent, DeliversOnlyWellFormedEventsOfTheClientsProtocol)
{
    // Two 32-bit values make 8 bytes, so in the table an announced 8 agrees with the body, while 4
    // and 12 do not.
    const Bytes Body = CWire().U32(0x01020304).U32(0x0A0B0C0D);
    // clang-format off
    const McCase Cases[] = {
        {"event", Datagram(TestTag1, TestEvt, 8, Body), true},
        {"another protocol", Datagram(TestTag1 + 1, TestEvt, 8, Body), false},
        {"unknown identifier", Datagram(TestTag1, 0x8999, 8, Body), false},
        {"longer than announced", Datagram(TestTag1, TestEvt, 4, Body), false},
        {"shorter than announced", Datagram(TestTag1, TestEvt, 12, Body), false},
        {"a request", Datagram(TestTag1, TestReq, 8, Body), false},
        {"body beyond a truncatable event", Datagram(TestTag1, TestTruncEvt, 12, CWire().Raw(Body).U32(9)), false},
    };
    // clang-format on
    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig()));
    uint8_t Scratch[256];
    for (const McCase& C : Cases) {
        TriEnv_M Env;
        // The peek must succeed even for the cases to be refused; the refusal is thus shown to
        // come from TriMcEvent, which takes the Env filled here.
        ASSERT_TRUE(TriPeekMc(C.Data.data(), uint32_t(C.Data.size()), &Env)) << C.Name;
        TQmfRef<CTriPdu> PduP = TriMcEvent(*ClientP, Env, C.Data.data(), uint32_t(C.Data.size()),
                                           Scratch, sizeof Scratch);
        EXPECT_EQ(bool(PduP), C.Delivered) << C.Name;
        if (PduP) {
            EXPECT_EQ(PduP->PduID(), Env.PduID) << C.Name;
        }
    }
    // The table checks only whether a PDU comes out and its id; this second pass checks that both
    // body values are decoded, in their order.
    const Bytes Event = Datagram(TestTag1, TestEvt, 8, Body);
    TriEnv_M Env;
    ASSERT_TRUE(TriPeekMc(Event.data(), uint32_t(Event.size()), &Env));
    TQmfRef<CTriPdu> PduP =
        TriMcEvent(*ClientP, Env, Event.data(), uint32_t(Event.size()), Scratch, sizeof Scratch);
    ASSERT_TRUE(PduP);
    EXPECT_EQ(Value1(PduP), 0x01020304u);
    EXPECT_EQ(Value2(PduP), 0x0A0B0C0Du);
}

} // namespace
