// The server's requests and events to a system status client: events delivered to the
// notifications with their log lines, requests answered (unknown ones with UnrecognizedPdu,
// module backups with UnsupportedRequest, challenges through their responder), PDUs that came
// the wrong way, undecodable alarm events, congestion and a synchronous request on the
// transport thread.
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiClientFixture.h"
#include "SsiTestData.h"

#include <cstring>

namespace {

using namespace SsiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// A PDU frame of any identifier: EnvPS, or EnvPAS when out-of-line data is given.
Bytes Frame(uint16_t PduID, const Bytes& Body, uint32_t SerN, const Bytes& Oda = {})
{
    CWire W;
    // The top two bits of the identifier give the kind of PDU and are repeated in the top two bits
    // of the second byte: 0x8042 gives 0x80 for an event, 0x000B gives 0 for a request.
    W.U8(Oda.empty() ? 0xF7 : 0xF8).U8(uint8_t((PduID >> 14) << 6)).U16(PduID);
    W.U16(uint16_t(Body.size())).U16(0).U32(0).U32(SerN);
    // Only the 0xF8 form has this length field. It counts the data before padding, as the body
    // length above counts the body.
    if (!Oda.empty()) W.U32(uint32_t(Oda.size()));
    W.U32(0).U32(0).Raw(Body).Pad4();
    if (!Oda.empty()) W.Raw(Oda).Pad4();
    return W;
}

// Builds an alarm summary: a four-byte head, then 28 bytes per code. Count is written as given and
// not taken from Codes, so a test can announce more alarms than it sends.
Bytes Summary(uint16_t Count, std::initializer_list<uint32_t> Codes)
{
    CWire W;
    W.U16(Count).U16(0);
    for (uint32_t Code : Codes)
        W.U32(Code).U32(1).U32(2).U8(3).Zeros(3).U32(4).U32(5).U32(6);
    return W;
}

// The client's answer to request SerN: a general answer carrying Result.
void ExpectGeneralAnswer(QmTest::CScriptedServer& Peer, uint32_t SerN, uint32_t Result)
{
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    const auto Answer = Peer.ReadFrame();
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->Head.PduID, 0x4082);
    EXPECT_EQ(Answer->Head.PduInfo >> 6, 1) << "response type";
    EXPECT_EQ(Answer->Head.SerN, SerN);
    EXPECT_TRUE(SameBytes(Answer->Body, CWire().U32(Result)));
    EXPECT_TRUE(Answer->Oda.empty());
}

TEST_F(SsiClientTest, EventsReachTheNotifications)
{
    // The value has its top bit set on purpose: the notification shows it unsigned as 2147483655,
    // the log line signed as -2147483641.
    ASSERT_TRUE(
        Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Evt_FilEvent("system", 4, 0x80000007, D, 0)), 0));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Evt_ModEvent(9, 103, D, 0)), 1));
    ASSERT_TRUE(Peer.Send(Frame(0x8042, CWire().U32(0), 2, Summary(2, {0x80000001, 2}))));
    // Four entries, because the "connect" recorded at login comes before the three events.
    ASSERT_TRUE(WaitFor([&] { return ClientP->Events().size() == 4; })) << Dump();
    EXPECT_EQ(ClientP->Events(),
              (std::vector<std::string>{"connect", "file system 4 2147483655", "module 9 103",
                                        "alarms 2 80000001 00000002"}));
    EXPECT_TRUE(SinkP->Logged("i", "<- Evt FileEvent (system a4 v-2147483641)"));
    EXPECT_TRUE(SinkP->Logged("i", "<- Evt ModuleEvent (9 s103)"));
    EXPECT_TRUE(SinkP->Logged("i", "<- Evt AlarmEvent (2 values)"));
    EXPECT_TRUE(Peer.Quiet(100)) << "events are not answered";
}

TEST_F(SsiClientTest, AlarmEventsThatDoNotDecodeAreDropped)
{
    // Announces three alarms but carries one, 32 bytes in all. The next frame's two bytes do not
    // even fill the summary's head.
    ASSERT_TRUE(Peer.Send(Frame(0x8042, CWire().U32(0), 0, Summary(3, {1}))));
    ASSERT_TRUE(Peer.Send(Frame(0x8042, CWire().U32(0), 1, Bytes{0, 1})));
    // A good event sent last serves as a marker: once it has been seen, the two before it have
    // been dealt with, and the exact list below proves that they left no trace.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Evt_ModEvent(1, 2, D, 0)), 2));
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("module 1 2"); })) << Dump();
    EXPECT_EQ(ClientP->Events(), (std::vector<std::string>{"connect", "module 1 2"}));
    EXPECT_TRUE(SinkP->Logged("w", "<- Evt AlarmEvent (Decode Failed)"));
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

TEST_F(SsiClientTest, RequestsTheClientDoesNotServeAreAnswered)
{
    struct Case
    {
        uint16_t PduID;
        Bytes Body;
        uint32_t Answer;
    };
    // The bodies have the lengths their identifiers call for, so a refusal comes from the kind of
    // request and not from its size. 0x0040 and 0x0041 are the file and module events with the
    // type bits of a request, which earns UnexpectedRequest instead of UnrecognizedPdu.
    const Case Cases[] = {
        {0x0030, CWire().U32(5), SsiRc::UnrecognizedPdu},
        {0x0043, CWire().U32(0), SsiRc::UnsupportedRequest},
        {0x0000, CWire().Text("system", 63).U8(0), SsiRc::UnrecognizedPdu},
        {0x0040, CWire().Text("system", 63).U8(1).U32(2), SsiRc::UnexpectedRequest},
        {0x0041, CWire().U32(1).U32(2), SsiRc::UnexpectedRequest},
    };
    uint32_t SerN = 0;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.PduID);
        ASSERT_TRUE(Peer.Send(Frame(C.PduID, C.Body, SerN)));
        // The number moves on only after the answer has been checked, so each answer must repeat
        // the number of its own request.
        ExpectGeneralAnswer(Peer, SerN++, C.Answer);
    }
    EXPECT_TRUE(SinkP->Logged("w", "<- Unknown PduId 0x30"));
    EXPECT_EQ(ClientP->Events(), std::vector<std::string>{"connect"}) << "nothing delivered";
}

TEST_F(SsiClientTest, EventsThatCannotBeAnsweredAreDropped)
{
    // An unknown identifier and then the challenge's low byte, both with event type bits. As
    // requests these would be answered; as events they must produce neither an answer nor a
    // notification.
    ASSERT_TRUE(Peer.Send(Frame(0x8030, CWire().U32(5), 0)));
    ASSERT_TRUE(Peer.Send(Frame(0x800B, CWire().U32(0), 1, Bytes{'n'})));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Evt_ModEvent(3, 4, D, 0)), 2));
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("module 3 4"); })) << Dump();
    EXPECT_EQ(ClientP->Events(), (std::vector<std::string>{"connect", "module 3 4"}));
    EXPECT_TRUE(Peer.Quiet(100));
}

TEST_F(SsiClientTest, ChallengesAreAnsweredThroughTheirResponder)
{
    ASSERT_TRUE(Peer.Send(Frame(0x000B, CWire().U32(0), 0, Bytes{'n', 'o', 'n', 'c', 'e'})));
    ASSERT_TRUE(Peer.Send(Frame(0x000B, CWire().U32(0), 1)));
    // Waiting for the second responder ensures that both challenges have arrived before either is
    // answered.
    ASSERT_TRUE(WaitFor([&] { return ClientP->Challenge(1) != nullptr; })) << Dump();
    EXPECT_TRUE(ClientP->Seen("challenge nonce"));
    EXPECT_TRUE(ClientP->Seen("challenge (none)"));
    EXPECT_TRUE(Peer.Quiet(100)) << "answered only when the responder is";

    ASSERT_TRUE(ClientP->Challenge(0)->Respond(Segment(Bytes{'r', 'e', 'p', 'l', 'y'})));
    // The refused second call must not send anything either: a stray frame would be read below in
    // place of the answer to request 1.
    EXPECT_FALSE(ClientP->Challenge(0)->Respond(0)) << "one answer only";
    const auto Answer = Peer.ReadFrame();
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->Head.PduID, 0x4080);
    EXPECT_EQ(Answer->Head.SerN, 0u);
    EXPECT_TRUE(SameBytes(Answer->Body, CWire().U32(0)));
    EXPECT_TRUE(SameBytes(Answer->Oda, Bytes{'r', 'e', 'p', 'l', 'y'}));

    // Responding with a result code instead of data produces the general answer 0x4082, not the
    // challenge answer 0x4080.
    ASSERT_TRUE(ClientP->Challenge(1)->Respond(SsiRc::ChallengeMismatch));
    ExpectGeneralAnswer(Peer, 1, SsiRc::ChallengeMismatch);
}

TEST_F(SsiClientTest, SynchronousRequestOnTheTransportThreadIsRefused)
{
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Evt_FilEvent("deadlock", 0, 0, D, 0)), 0));
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("file deadlock 0 0"); }));
    // One event leaves two entries: the file event itself and the result 41100401. The thread that
    // reads the answers cannot also wait for one, so the request has to fail without being sent.
    EXPECT_TRUE(ClientP->Seen("deadlock 41100401"));
    EXPECT_TRUE(Peer.Quiet(100)) << "nothing was sent";
}

class SsiClientCongestedTest : public SsiClientTest
{
protected:
    // The second argument is the allowance under test, lowered to 1; the small pool fixture below
    // passes 10.
    SsiClientCongestedTest() : SsiClientTest(1000, 1) {}
};

TEST_F(SsiClientCongestedTest, RequestsBeyondThePeersAllowanceAreAnsweredRemoteCongestion)
{
    // No challenge is answered here, so all of them stay pending. With an allowance of 1, "a" and
    // "b" are still delivered and the third, number 2, is turned away.
    for (uint32_t SerN = 0; SerN < 3; ++SerN)
        ASSERT_TRUE(Peer.Send(Frame(0x000B, CWire().U32(0), SerN, Bytes{uint8_t('a' + SerN)})));
    ExpectGeneralAnswer(Peer, 2, TriRc::RemoteCongestion);
    EXPECT_TRUE(ClientP->Seen("challenge a"));
    EXPECT_TRUE(ClientP->Seen("challenge b"));
    EXPECT_FALSE(ClientP->Seen("challenge c"));
}

// Room for a challenge request, its data's segment object and an answer, not for the data.
class SsiClientSmallPoolTest : public SsiClientTest
{
protected:
    // The 512 spare bytes are far fewer than the 8192 bytes of data the test sends, so the objects
    // fit and the data does not.
    SsiClientSmallPoolTest()
        : SsiClientTest(1000, 10,
                        uint32_t(sizeof(CSsiPdu_Req_Challenge) + sizeof(CQmfSegOda) +
                                 sizeof(CSsiPdu_Rsp_General) + 512))
    {
    }
};

TEST_F(SsiClientSmallPoolTest, ChallengeWhoseDataFoundNoRoomIsRefused)
{
    ASSERT_TRUE(Peer.Send(Frame(0x000B, CWire().U32(0), 0, Bytes(8192, 'x'))));
    ExpectGeneralAnswer(Peer, 0, QmfRc::MemAllocFail);
    EXPECT_EQ(ClientP->Events(), std::vector<std::string>{"connect"});
    EXPECT_TRUE(
        SinkP->Logged("e", "<- Error 4100050E allocating PDU (PduID=11, PduLen=4, OdaLen=8192)"));
    // This challenge can be read only if the 8192 bytes were taken off the stream although they
    // had nowhere to go, and it needs the pool to have room for a challenge again.
    ASSERT_TRUE(Peer.Send(Frame(0x000B, CWire().U32(0), 1, Bytes{'o', 'k'})));
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("challenge ok"); }))
        << "the stream stayed in step";
}

} // namespace
