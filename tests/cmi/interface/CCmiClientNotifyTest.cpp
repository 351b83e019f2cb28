// The server's requests to a messaging client: every identifier reaches its handler with its
// values decoded (network order, and the records that travel little-endian), its log line and
// its responder; the defaults answer TransactionNotSupported; identifiers without a handler are
// answered UnrecognizedPdu, those without a class end the connection; congestion, requests that
// came as events, and payloads lost for lack of memory.
#include "CmiClientFixture.h"
#include "CmiTestData.h"
#include "Interface/CIfSinkPdu.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// One request as the scripted server sends it, with the traces it must leave in the client. The
// same table drives the recording client and the bare one, so a new row has to hold for both
// tests.
struct InboundCase
{
    uint16_t PduID;
    Bytes Body;
    // Data sent behind the body. Left empty, nothing is attached, and the handlers that take such
    // data note "none".
    Bytes Oda;
    std::string Event;   // as the recording client notes it
    std::string LogLine; // after "<- Req(<serial>) "
    const char* Name;    // the responder's
};

// The eight bytes of a message key in network order. Its two words show up as "5.7" in the event
// and log texts of the table.
Bytes Key()
{
    return CWire().U32(5).U32(7);
}

// The fixed part of a canned message: two code bytes, two bytes of padding and two zero-filled
// text fields, 384 bytes in all. Canned(1, 2) is noted as "1:2 addr|msg".
Bytes Canned(uint8_t Addr, uint8_t Msg)
{
    return CWire().U8(Addr).U8(Msg).Zeros(2).Text("addr", 128).Text("msg", 252);
}

// The position of a row becomes the serial number of its request, and through it the result code
// the first test answers with. Moving a row is harmless, because both tests derive everything else
// from the row itself.
std::vector<InboundCase> CmiClientNotifyCases()
{
    // Sixteen characters fill the text field completely and leave no terminator, so the handler
    // has to stop at the field's length. The shorter "Yes" row covers the padded form.
    const Bytes Mcr16 = CWire().Raw(Key()).U8(4).Zeros(3).Raw("0123456789abcdef", 16);
    // Every number of this record travels little-endian, the leading 5 included. Distinct byte
    // values expose a swapped field: 0x0304 must be noted as 772 and 0x0506 as 1286, while a read
    // in network order would give 1027 and 1541.
    const Bytes Level = CWire()
                            .Raw(Le(5, 4))
                            .U8(2)
                            .Raw(Le(0x0304, 2))
                            .Raw(Le(0x0506, 2))
                            .Raw(Le(0x0708090A, 4))
                            .U8(1)
                            .U8(0xEE);
    // Mixed byte orders in one body: the key is in network order, the address 9 behind it is
    // little-endian. The byte 0x77 after the eight zeros is noted as 119, which pins its offset.
    const Bytes Group =
        CWire().Raw(Key()).Raw(Le(9, 4)).U8(1).U8(1).U8(0).Zeros(8).U8(0x77).Text("ok", 16);
    // Here the address 9 is in network order, unlike in the group response above. The last byte,
    // 0x55, is noted as 85 and shows that the 130 bytes before it were stepped over exactly.
    const Bytes Forward = CWire().Raw(Key()).U32(9).U8(2).Zeros(130).U8(0x55);
    // clang-format off
    return {
        {0x00, CWire().Raw(Key()).U16(0x0102), {}, "misc data msg 5.7 258 none", "Misc Data Msg (5.7)", "Misc Data Msg"},
        {0x01, Key(), Bytes{'h', 'e', 'l', 'l', 'o'}, "long msg 5.7 hello", "Outbound Long Msg (5.7, Size=5)", "Long Msg"},
        {0x01, Key(), {}, "long msg 5.7 none", "Outbound Long Msg (5.7, Size=0)", "Long Msg"},
        {0x02, CWire().Raw(Key()).Raw(Canned(1, 2)), {}, "can msg 5.7 1:2 addr|msg", "Can Msg (5.7) (1:2)", "Can Msg"},
        {0x03, CWire().Raw(Key()).U16(0xFFFF), {}, "misc data rsp 5.7 65535 none", "Misc Data Rsp (5.7)", "Misc Data Rsp"},
        {0x04, Key(), Bytes{'r'}, "long rsp 5.7 r", "Outbound Long Rsp (5.7, Size=1)", "Long Rsp"},
        {0x05, CWire().Raw(Key()).Raw(Canned(3, 4)), {}, "can rsp 5.7 3:4 addr|msg", "Can Rsp (5.7) (3:4)", "Can Rsp"},
        {0x06, CWire().Raw(Key()).U32(0), {}, "delivered 5.7 00000000", "Msg Delivered (5.7) (success)", "Msg Delivered"},
        {0x06, CWire().Raw(Key()).U32(CmiRc::DeliveryFailed), {}, "delivered 5.7 41700005", "Msg Delivered (5.7) (result=41700005)", "Msg Delivered"},
        {0x07, CWire().Raw(Key()).U32(3), {}, "status 5.7 3", "Msg Status (5.7) (Status=00000003)", "Msg Status"},
        {0x08, CWire().Raw(Key()).U8(2).Zeros(3).Text("Yes", 16), {}, "mcr 5.7 2 Yes", "MCR (5.7) (2) (Yes)", "MCR"},
        {0x08, Mcr16, {}, "mcr 5.7 4 0123456789abcdef", "MCR (5.7) (4) (0123456789abcdef)", "MCR"},
        {0x09, Level, {}, "service level 5 2 772 1286 117967114 1 238", "Service Level (5, Sl=2)", "Service Level"},
        {0x0B, Group, {}, "group rsp 5.7 9 1 1 0 119 ok", "Group Rsp (5.7, PAddr=9)", "Group Rsp"},
        {0x0C, Key(), Bytes{'d'}, "decoded long msg 5.7 d", "Outbound Decoded Long Msg (5.7, Size=1)", "Decoded Long Msg"},
        {0x0D, Key(), Bytes{'e', 'f'}, "decoded long rsp 5.7 ef", "Outbound Decoded Long Rsp (5.7, Size=2)", "Decoded Long Rsp"},
        {0x0E, CWire().U32(5), {}, "alias changed 5", "Alias Changed (PAddr=5)", "Alias Changed"},
        {0x0F, CWire().U32(5).U32(3), {}, "data changed 5 3", "Device Data Changed (PAddr=5, Index=3)", "Device Data Changed"},
        {0x10, Forward, {}, "forward 5.7 9 2 85", "Fwd Msg (5.7, PAddr=9, Addr=2)", "ForwardMsg Rsp"},
    };
    // clang-format on
}

// Sends one row at a time and waits for its note before the next, so that the last note and the
// responder found under the serial number belong to the row being checked.
TEST_F(CmiClientTest, EveryRequestReachesItsHandlerWithItsResponder)
{
    const std::vector<InboundCase> All = CmiClientNotifyCases();
    for (uint32_t SerN = 0; SerN < All.size(); ++SerN) {
        const InboundCase& C = All[SerN];
        SCOPED_TRACE(C.Event);
        ASSERT_TRUE(Peer.Send(*Raw(C.PduID, C.Body, C.Oda), SerN));
        // The notes begin with "connect", and each row adds one. After the request with serial 0
        // there must be two.
        ASSERT_TRUE(WaitFor([&] { return Notes().size() == SerN + 2; })) << Dump();
        EXPECT_EQ(Notes().back(), C.Event);
        const std::string N = std::to_string(SerN);
        EXPECT_TRUE(Logged('i', "<- Req(" + N + ") " + C.LogLine)) << Dump();
        // Each responder answers its own request, with a code of the test's choosing.
        const uint32_t Code = SerN % 2 ? 0 : 0x41700100 + SerN;
        // Even serial numbers answer with a failure and odd ones with success: serial 2 gives
        // 41700102, serial 3 gives 0. Both log levels are thereby covered, and a code that reached
        // the wrong request would show.
        ASSERT_TRUE(ClientP->Responder(SerN)->Respond(Code));
        EXPECT_FALSE(ClientP->Responder(SerN)->Respond(0)) << "one answer only";
        ExpectAnswer(SerN, Code);
        // A failing code is logged as a warning with its value, a zero code as information with
        // "(success)".
        EXPECT_TRUE(Code
                        ? Logged('w', "-> Rsp(" + N + ") " + C.Name + " (result=" + Hex(Code) + ")")
                        : Logged('i', "-> Rsp(" + N + ") " + C.Name + " (success)"))
            << Dump();
    }
}

// The client of this fixture overrides none of the handlers, so each answer comes from the base
// class. The answer still goes through the responder of the request's kind, which the name in the
// log line proves.
TEST_F(CmiBareClientTest, DefaultHandlersAnswerTransactionNotSupported)
{
    const std::vector<InboundCase> All = CmiClientNotifyCases();
    for (uint32_t SerN = 0; SerN < All.size(); ++SerN) {
        const InboundCase& C = All[SerN];
        SCOPED_TRACE(C.Event);
        ASSERT_TRUE(Peer.Send(*Raw(C.PduID, C.Body, C.Oda), SerN));
        ExpectAnswer(SerN, CmiRc::TransactionNotSupported);
        EXPECT_TRUE(
            Logged('w', "-> Rsp(" + std::to_string(SerN) + ") " + C.Name + " (result=41700012)"));
    }
    // Only the connection was noted: no request got as far as a recording handler.
    EXPECT_EQ(Notes(), std::vector<std::string>{"connect"});
}

// These identifiers have a class, so the payload is read and the connection survives; the refusal
// happens only at dispatch. That is why a second request can be sent and answered on the same
// stream.
TEST_F(CmiClientTest, RequestsWithoutAHandlerAreAnsweredUnrecognizedPdu)
{
    // Requests of the client's own kinds, which a server does not send.
    ASSERT_TRUE(Peer.Send(*Raw(0x40, CWire().U32(1).Zeros(16), Bytes{'x'}), 0));
    ExpectAnswer(0, CmiRc::UnrecognizedPdu);
    ASSERT_TRUE(Peer.Send(*Raw(0x4F, CWire().U32(1)), 1));
    ExpectAnswer(1, CmiRc::UnrecognizedPdu);
    EXPECT_TRUE(Logged('w', "Invalid incoming Cmi PDU: 0x40"));
    EXPECT_TRUE(Logged('w', "-> Rsp(1) ???? (result=41700000)"));
    EXPECT_TRUE(Logged('w', "<- Req ???"));
    EXPECT_EQ(Notes(), std::vector<std::string>{"connect"});
}

TEST_F(CmiClientTest, IdentifierWithoutAClassIsAnsweredUnrecognizedPduWhenItReachesTheClient)
{
    // The factory never makes one (see below): dispatch is asked directly, as the transport
    // would ask it.
    CTriRspTx* RspP = new CTriRspTx(ClientP.Get(), 99);
    // Keeps the responder alive past the dispatch, since the test still asks it whether it was
    // answered. Without this reference it could be gone by then.
    TQmfRef<CTriRspTx> HoldP(RspP);
    // Dispatch runs on the client's own task, as it would for a request off the wire. The returned
    // 0 only serves OnTask, which hands back a result.
    OnTask([&] {
        ClientP->Notify_Req(new CIfSinkPdu(0x0A), RspP, false);
        return 0u;
    });
    EXPECT_TRUE(RspP->Answered());
    EXPECT_TRUE(Logged('w', "Invalid incoming Cmi PDU: 0xa"));
    EXPECT_TRUE(Logged('w', "-> Rsp(99) ???? (result=41700000)"));
    EXPECT_TRUE(Logged('w', "<- Req ???"));
}

// Unlike an identifier that merely lacks a handler, this one fails while the PDU is being made. No
// PDU means nothing to answer, so the client closes the stream and reports 41100008.
TEST_F(CmiClientTest, IdentifierWithoutAClassEndsTheConnection)
{
    ASSERT_TRUE(Peer.Send(*Raw(0x0A, CWire().U32(0)), 0));
    EXPECT_TRUE(SinkP->WaitFor("cmi, PduId 0xa could not allocate PDU (pdu=4 bytes oda=0 bytes)"))
        << Dump();
    EXPECT_FALSE(Peer.ReadFrame()) << "no answer, the stream is closed";
    EXPECT_TRUE(Noted("disconnect 41100008")) << Dump();
}

TEST_F(CmiClientTest, RequestThatCameAsAnEventReachesItsHandlerWithoutAResponder)
{
    TQmfRef<CTriPdu> PduP = Raw(0x0E, CWire().U32(8));
    // The kind of a PDU sits in the top two bits of this byte, hence the shift by six. Marked as
    // an event, the same alias change expects no answer.
    PduP->PduInfo(uint8_t(CTriPdu::PduEvent << 6));
    ASSERT_TRUE(Peer.Send(*PduP, 0));
    ASSERT_TRUE(WaitFor([&] { return Notes().size() == 2; })) << Dump();
    EXPECT_EQ(Notes().back(), "alias changed 8 (no responder)");
    // An answer to an event would appear here as an unexpected frame.
    EXPECT_TRUE(Peer.Quiet(100));
}

// An alias change consists of its body alone. A single byte of attached data is enough for the
// factory to refuse the PDU, with the same ending as an unknown identifier.
TEST_F(CmiBareClientTest, OutOfLineDataOnARequestThatTakesNoneEndsTheConnection)
{
    ASSERT_TRUE(Peer.Send(*Raw(0x0E, CWire().U32(8), Bytes{'x'}), 0));
    EXPECT_TRUE(SinkP->WaitFor("cmi, PduId 0xe could not allocate PDU (pdu=4 bytes oda=1 bytes)"))
        << Dump();
    EXPECT_FALSE(Peer.ReadFrame());
    EXPECT_TRUE(Noted("disconnect 41100008")) << Dump();
}

class CmiCongestedClientTest : public CmiClientTest
{
protected:
    CmiCongestedClientTest() : CmiClientTest(1) {}
};

TEST_F(CmiCongestedClientTest, RequestsBeyondThePeersAllowanceAreAnsweredRemoteCongestion)
{
    // Nobody answers serials 0 and 1, so both are still open when serial 2 arrives. With the
    // allowance of 1 set by the fixture, it is the third open request that is refused, and it
    // never reaches the handler.
    for (uint32_t SerN = 0; SerN < 3; ++SerN)
        ASSERT_TRUE(Peer.Send(*Raw(0x0E, CWire().U32(SerN)), SerN));
    ExpectAnswer(2, TriRc::RemoteCongestion);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"connect", "alias changed 0", "alias changed 1"}));
}

// Room for a long message, its data's segment object, a responder and an answer, not for the
// payload itself.
class CmiSmallPoolClientTest : public CmiClientTest
{
protected:
    // The second argument is the pool size in bytes. The 512 bytes on top of the objects leave
    // room for overhead and for a tiny payload, yet stay far below the 8192 bytes the test sends.
    // Larger message classes are followed automatically through sizeof.
    CmiSmallPoolClientTest()
        : CmiClientTest(10, uint32_t(sizeof(CCmiPdu_LongMsg) + sizeof(CQmfSegOda) +
                                     sizeof(CCmiRspTx_General) + sizeof(CCmiPdu_RspGeneral) + 512))
    {
    }
};

TEST_F(CmiSmallPoolClientTest, MessageWhosePayloadFoundNoRoomIsAnsweredMemAllocFail)
{
    // The body is still read, so the client knows which request to answer although its data had to
    // be dropped.
    ASSERT_TRUE(Peer.Send(*Raw(0x01, Key(), Bytes(8192, 'x')), 0));
    ExpectAnswer(0, QmfRc::MemAllocFail);
    EXPECT_EQ(Notes(), std::vector<std::string>{"connect"});
    EXPECT_TRUE(Logged('e', "<- Error 4100050E allocating PDU (PduID=1, PduLen=8, OdaLen=8192)"));
    // Two bytes of data fit into the pool. This message can be understood only if the 8192 bytes
    // of the previous one were taken off the stream.
    ASSERT_TRUE(Peer.Send(*Raw(0x01, Key(), Bytes{'o', 'k'}), 1));
    ASSERT_TRUE(Noted("long msg 5.7 ok")) << "the stream stayed in step";
}

} // namespace
