// The client's connection against a scripted server on loopback: the exact bytes of the login,
// refusals, time-outs, frames in both directions, bad input from the server, write wakeups,
// the hold queue and session resumption with replay.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriConnector.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriReqWheel.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/CTriSock.h"
#include "support/ScriptedPeer.h"
#include "support/TcpPair.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace QmTest;

namespace {

// Logins in this fixture are given this session number unless a test passes another. Tests of a
// new or mismatched session use SessionID + 1 or + 5, so that it can't equal the one the client
// remembers.
constexpr uint32_t SessionID = 77;

// Common ground of the wire tests: the test body plays the server by hand through a CRawPeer,
// while the client runs on the transport thread. Client internals are therefore read through
// OnTask, and outcomes are awaited as notes.
class ClientWire : public TransportTest
{
protected:
    TQmfRef<CTestClient> NewClient(const TriConfig* ConfigP)
    {
        return TQmfRef<CTestClient>(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    }

    // Connects the client to the listener and plays the server side of the login.
    CRawPeer Login(CTestClient& Client, uint32_t Session = SessionID, uint32_t PeerMaxPend = 5)
    {
        // ConnectTo only starts the attempt, so the test can go on to accept it on the same
        // thread. Exactly 44 bytes, the whole EnvI0, must be read here, since any left over would
        // be taken for the start of the next frame.
        EXPECT_EQ(Client.ConnectTo(m_Listener.Port()), 0u);
        CRawPeer Peer = m_Listener.Accept();
        EXPECT_TRUE(Peer.Ok());
        EXPECT_EQ(Peer.Read(44).size(), 44u);
        // The two NoSerN values say that no serial number has passed in either direction yet, as
        // fits a fresh session. A resumption puts real numbers there.
        Peer.Send(EnvABytes(TestTag0, TestTag1, 3, Session, PeerMaxPend, CTriPdu::NoSerN,
                            CTriPdu::NoSerN));
        EXPECT_TRUE(Client.WaitNote(ClientNote::Connect));
        return Peer;
    }

    // Reads one PDU frame of a two-value body (24 + 8 bytes) from the peer.
    ParsedFrame ReadFrame(CRawPeer& Peer, size_t Len = 32)
    {
        const Bytes Data = Peer.Read(Len);
        auto FrameP = ParseFrame(Data);
        EXPECT_TRUE(FrameP.has_value()) << Hex(Data);
        // Bytes that don't parse give an empty frame after the failure is recorded, so the
        // caller's own checks fail too and nothing dereferences an empty optional.
        return FrameP.value_or(ParsedFrame{});
    }

    // A listener whose accept queue is full, so that it drops further connection attempts
    // unanswered; closed with the test.
    uint16_t SaturatedPort()
    {
        uint16_t Port = 0;
        m_Saturated = ListenLoopback(&Port);
        EXPECT_GE(m_Saturated, 0);
        ::listen(m_Saturated, 0);
        // Linux still queues a connection with a backlog of 0, so one filler would not be certain
        // to fill the queue; four are started. They stay in m_Fillers because they have to remain
        // open for as long as the port is to look saturated.
        for (int i = 0; i < 4; ++i)
            m_Fillers.emplace_back(StartConnectLoopback(Port));
        return Port;
    }
    void TearDown() override
    {
        m_Fillers.clear();
        if (m_Saturated >= 0) ::close(m_Saturated);
        TransportTest::TearDown();
    }

    CRawListener m_Listener;

private:
    // Stays -1 in tests that never call SaturatedPort, and TearDown then closes nothing.
    int m_Saturated = -1;
    std::vector<CRawPeer> m_Fillers;
};

TEST_F(ClientWire, LoginSendsTheExactEnvI0AndAcceptsEnvA)
{
    auto ClientP = NewClient(TestConfig());
    ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port(), "127.0.0.1", TriTransport_Tcp, "ops", "secret"),
              0u);
    // A second Connect is turned down by its return value alone and leaves the running attempt
    // undisturbed: the same login goes on to succeed below. Once connected, the answer changes to
    // AlreadyConnected.
    EXPECT_EQ(ClientP->Connect(), TriRc::BusyConnecting);
    CRawPeer Peer = m_Listener.Accept();
    ASSERT_TRUE(Peer.Ok());
    EXPECT_TRUE(SameBytes(Peer.Read(44), EnvI0Bytes(TestTag0, TestTag1, 3, 10, "ops", "secret")));
    ASSERT_TRUE(Peer.Send(
        EnvABytes(TestTag0, TestTag1, 3, SessionID, 0, CTriPdu::NoSerN, CTriPdu::NoSerN)));
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
    EXPECT_EQ(ClientP->SessionID(), SessionID);
    EXPECT_EQ(ClientP->Connect(), TriRc::AlreadyConnected);
    // The peer announced 0 pending requests: taken as 1.
    EXPECT_EQ(OnTask([&] { return ClientP->ReqWheelP()->MaxPend(); }), 1u);
    EXPECT_TRUE(m_LogP->Has("i (tst 127.0.0.1) 'ops' -> EnvI0"));
    EXPECT_TRUE(m_LogP->Has("i (tst 127.0.0.1) 'ops' <- EnvA"));
    EXPECT_TRUE(m_LogP->Has("i (tst 127.0.0.1) 'ops' Connect"));
    // The user name appears in the log lines, but the password must not appear in any of them.
    EXPECT_FALSE(m_LogP->Has("secret"));
}

TEST_F(ClientWire, RequestsAndResponsesCrossTheWireWithTheirSerialNumbers)
{
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);

    auto FirstP = std::make_unique<CTestRsp>(ClientP.Get());
    ASSERT_EQ(ClientP->PostReq(MakeReq(11, 12, Now() + 1000), FirstP.get()), 0u);
    ClientP->PostReq(MakeEvt(21, 22), nullptr);
    auto SecondP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(31, 32), SecondP.get());

    // Requests and events share one sequence; EnvPS is the envelope this library sends.
    struct Expected
    {
        uint32_t PduID, SerN, A, B;
    };
    // The event takes serial 1 although nobody waits for an answer to it, so the second request
    // gets 2. The server must answer with these same numbers.
    for (const Expected& E : {Expected{TestReq, 0, 11, 12}, Expected{TestEvt, 1, 21, 22},
                              Expected{TestReq, 2, 31, 32}}) {
        const ParsedFrame F = ReadFrame(Peer);
        EXPECT_EQ(F.Head.Kind, 0xF7);
        EXPECT_EQ(F.Head.PduID, E.PduID);
        EXPECT_EQ(F.Head.SerN, E.SerN);
        EXPECT_TRUE(SameBytes(F.Body, CWire().U32(E.A).U32(E.B)));
    }

    // Answered out of order; a response to an unknown serial number is dropped.
    auto Late = MakeRsp(99, 99);
    // Serial 7 was never sent. This frame goes first, so the two valid answers behind it also show
    // that the stream is still read correctly after the drop.
    Peer.Send(FrameOf(*Late, 7));
    auto Rsp2 = MakeRsp(320, 321);
    Peer.Send(FrameOf(*Rsp2, 2));
    auto Rsp0 = MakeRsp(110, 111);
    Peer.Send(FrameOf(*Rsp0, 0));
    ASSERT_TRUE(FirstP->Wait());
    ASSERT_TRUE(SecondP->Wait());
    EXPECT_EQ(FirstP->Result(), 0u);
    EXPECT_EQ(Value1(FirstP->Response()), 110u);
    EXPECT_EQ(Value2(SecondP->Response()), 321u);
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
    EXPECT_TRUE(m_LogP->Has("<- Rsp(0) Test (Success)"));
}

TEST_F(ClientWire, RequestsFromTheServerAreAnsweredThroughTheirResponders)
{
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);
    auto Req = MakeReq(5, 6);
    Peer.Send(FrameOf(*Req, 40));
    auto Evt = MakeEvt(7, 8);
    Peer.Send(FrameOf(*Evt, 41));
    Inbound In;
    ASSERT_TRUE(ClientP->NextInbound(&In));
    ASSERT_TRUE(In.RspP);
    EXPECT_EQ(Value2(In.PduP), 6u);
    Inbound Ev;
    ASSERT_TRUE(ClientP->NextInbound(&Ev));
    EXPECT_FALSE(Ev.RspP);
    // The event's serial counts as received just as a request's does, so the mark stands at 41 and
    // not at 40. It is this mark that a resuming login reports to the server.
    EXPECT_EQ(OnTask([&] { return ClientP->_LastRxRspSerN(); }), 41u);

    EXPECT_TRUE(In.RspP->Respond(MakeRsp(50, 60)));
    EXPECT_FALSE(In.RspP->Respond(MakeRsp(1, 1))) << "a responder answers once";
    const ParsedFrame F = ReadFrame(Peer);
    EXPECT_EQ(F.Head.PduID, TestRsp);
    EXPECT_EQ(F.Head.SerN, 40u);
    EXPECT_TRUE(SameBytes(F.Body, CWire().U32(50).U32(60)));

    // A serial number still pending comes again: the connection fails.
    auto Again = MakeReq(1, 2);
    // Serial 41 can be used again because it belonged to an event, which leaves no answer
    // outstanding. The first 42 is also accepted and stays pending, as the test never responds to
    // it; the second 42 is the one that collides, logged as 0000002A.
    Peer.Send(FrameOf(*Again, 41));
    Peer.Send(FrameOf(*Again, 42));
    Peer.Send(FrameOf(*Again, 42));
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::SeqViolation);
    EXPECT_TRUE(m_LogP->Has("TranID busy (TranID=0000002A PduID=0001)"));
}

TEST_F(ClientWire, AnEnvRRefusesTheLogin)
{
    auto ClientP = NewClient(TestConfig());
    ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port()), 0u);
    CRawPeer Peer = m_Listener.Accept();
    Peer.Read(44);
    // The code inside the EnvR is handed through unchanged: BadAccount, 41100203, shows up in the
    // note and in both log lines.
    Peer.Send(EnvRBytes(TriRc::BadAccount));
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::BadAccount);
    EXPECT_EQ(ClientP->State(), TriClientState_Disconnected);
    EXPECT_TRUE(m_LogP->Has("w (tst 127.0.0.1) 'ops' <- EnvR (41100203)"));
    EXPECT_TRUE(m_LogP->Has("Connect failure (41100203)"));
    EXPECT_TRUE(Peer.WaitClosed());
}

TEST_F(ClientWire, ALoginNeverAnsweredEndsWithHandshakeTimeout)
{
    // The connection itself succeeds, so the 300 ms handshake limit applies and not the 2000 ms
    // for connecting. Reading the 44 bytes proves that the login had been sent and only its answer
    // is lacking.
    auto ClientP = NewClient(TestConfig(2000, 300));
    ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port()), 0u);
    CRawPeer Peer = m_Listener.Accept();
    EXPECT_EQ(Peer.Read(44).size(), 44u);
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::HandshakeTimeout);
    EXPECT_TRUE(Peer.WaitClosed());
}

TEST_F(ClientWire, AConnectNeverCompletedEndsWithConnectionTimeout)
{
    const uint16_t Port = SaturatedPort();
    auto ClientP = NewClient(TestConfig(500, 300));
    const auto Start = std::chrono::steady_clock::now();
    ASSERT_EQ(ClientP->ConnectTo(Port), 0u);
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::ConnectionTimeout);
    // The bound sits 50 ms under the configured 500 to allow for timer granularity. It still lies
    // above the 300 ms handshake limit, which must not cut short an attempt that has not connected
    // yet.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(450));
}

TEST_F(ClientWire, ConnectWithoutHostOrWithAnUnknownTransportFails)
{
    struct Case
    {
        const char* Host;
        TriTransportType Type;
        uint32_t Code;
    };
    for (const Case& C : {Case{"", TriTransport_Tcp, TriRc::NoLoginInfo},
                          Case{"127.0.0.1", TriTransport_Mem, TriRc::UnknownTransport},
                          Case{"127.0.0.1", TriTransportType(9), TriRc::UnknownTransport}}) {
        auto ClientP = NewClient(TestConfig());
        // ConnectTo accepts each of these settings and returns 0; the error arrives later as a
        // ConnectFail note, so a caller can't rely on the return value alone.
        ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port(), C.Host, C.Type), 0u);
        uint32_t Code = 0;
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
        EXPECT_EQ(Code, C.Code) << C.Host << " " << C.Type;
        EXPECT_EQ(ClientP->State(), TriClientState_Disconnected);
    }
}

// Timers and ticks come only when the test moves the clock: what happens meanwhile is the
// reactor's doing.
class ClientWireByHand : public ClientWire
{
protected:
    // Set in the constructor because gtest runs it before SetUp, so the choice of clock is in
    // place by the time the fixture is set up.
    ClientWireByHand() { m_ManualClock = true; }

    // Waits until the client's connection attempt has met its refusal.
    bool Refused(CTestClient& Client)
    {
        // The handler and its connector are looked at on the transport thread, and either may be
        // null at that moment, which counts as not yet refused. The result is false if the wait
        // runs out.
        return WaitFor([&] {
            return OnTask([&] {
                       const CTriHandler* HandlerP = Client._HandlerP();
                       return HandlerP && HandlerP->ConnectorP() &&
                              HandlerP->ConnectorP()->Failed();
                   }) != 0;
        });
    }
};

TEST_F(ClientWireByHand, AConnectCompletesAndLogsInWithoutATimerFiring)
{
    // The clock is never advanced here, so completing the connect and sending the login must both
    // follow from socket readiness. A client that noticed the connection only at its next poll
    // tick would hang in Login.
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
    EXPECT_TRUE(m_LogP->Has("'ops' Connect"));
}

TEST_F(ClientWireByHand, AFailedConnectIsReportedWithoutATimerFiring)
{
    // Binding a port and closing it at once yields a number on which nobody listens, so loopback
    // refuses the connect immediately. The second case uses the reserved .invalid domain, which
    // does not resolve.
    uint16_t Closed = 0;
    ::close(ListenLoopback(&Closed));
    struct Case
    {
        const char* Host;
        uint16_t Port;
        const char* Line;
    };
    for (const Case& C : {Case{"127.0.0.1", Closed, "Connect failed: connect: Connection refused"},
                          Case{"no-such-host.invalid", Closed,
                               "Connect failed: cannot resolve host 'no-such-host.invalid'"}}) {
        auto ClientP = NewClient(TestConfig());
        ASSERT_EQ(ClientP->ConnectTo(C.Port, C.Host), 0u);
        uint32_t Code = 0;
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code)) << C.Host;
        // A refusal and an unresolved name share one result code; only the log line tells them
        // apart.
        EXPECT_EQ(Code, TriRc::TransportFailure);
        EXPECT_TRUE(m_LogP->Has(C.Line)) << C.Line;
    }
}

TEST_F(ClientWireByHand, TheConnectTimeOutEndsAConnectNeverAnsweredAfterItsTicks)
{
    const uint16_t Port = SaturatedPort();
    // 1000 ms: four ticks of the connect timer.
    auto ClientP = NewClient(TestConfig(1000, 300));
    ASSERT_EQ(ClientP->ConnectTo(Port), 0u);
    // Three ticks of 250 ms make 750 ms, still short of the 1000 ms limit, so no failure may be
    // reported yet. The fourth tick, after the loop, reaches it.
    for (int Tick = 1; Tick < 4; ++Tick) {
        AdvanceTimers(CTriHandler::ConnectPollMs);
        EXPECT_EQ(ClientP->NoteCount(ClientNote::ConnectFail), 0u) << "tick " << Tick;
    }
    AdvanceTimers(CTriHandler::ConnectPollMs);
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::ConnectionTimeout);
}

// A session whose server went away tries its reconnects one connect tick apart, however fast
// each is refused, and ends after the last.
TEST_F(ClientWireByHand, RefusedReconnectsAreCountedAtTheConnectTimersTicks)
{
    auto ClientP = NewClient(TestConfig(1000, 300, 3));
    CRawPeer Peer = Login(*ClientP);
    // The listener has to go before the peer. In the other order the client could notice the break
    // and have its reconnect accepted by the still open port, and no refusal would come.
    m_Listener.Close();
    Peer.Close();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Break));
    // With three reconnects allowed, the first two refusals must each leave the session alive
    // after their tick. The third refusal and its tick end it, which makes the three refusals
    // counted in the log.
    for (int Attempt = 1; Attempt < 3; ++Attempt) {
        // The refusal is awaited before the clock moves, so that the tick finds a failed attempt
        // and not one still under way; otherwise the number of ticks would not match the number of
        // attempts.
        ASSERT_TRUE(Refused(*ClientP)) << "attempt " << Attempt;
        AdvanceTimers(CTriHandler::ConnectPollMs);
        EXPECT_EQ(ClientP->NoteCount(ClientNote::Disconnect), 0u) << "attempt " << Attempt;
    }
    ASSERT_TRUE(Refused(*ClientP));
    AdvanceTimers(CTriHandler::ConnectPollMs);
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::TransportFailure);
    EXPECT_EQ(m_LogP->Occurrences("Connect failed: connect: Connection refused"), 3u);
}

// Bad input from a logged-in server: each case ends the connection with its code and line.
struct BadInputCase
{
    const char* Name;
    // A function rather than ready bytes, so that the input is built when the test runs and not
    // when the cases are registered.
    std::function<Bytes()> Input;
    uint32_t Code;
    const char* Line;
};

// gtest finds this by name and uses it to print the parameter; without it a failure would show the
// struct as a raw byte dump.
void PrintTo(const BadInputCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class ClientBadInput : public ClientWire, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(ClientBadInput, EndsTheConnectionWithItsCode)
{
    const BadInputCase& C = GetParam();
    // No reconnects are allowed, so the first failure is final and its code arrives in the
    // Disconnect note instead of the client trying to resume.
    auto ClientP = NewClient(TestConfig(2000, 2000, 0));
    CRawPeer Peer = Login(*ClientP);
    Peer.Send(C.Input());
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, C.Code);
    EXPECT_TRUE(m_LogP->WaitFor(C.Line)) << C.Line;
    char Failure[64];
    std::snprintf(Failure, sizeof Failure, "Session failure (%08X)", C.Code);
    EXPECT_TRUE(m_LogP->Has(Failure));
    EXPECT_TRUE(Peer.WaitClosed());
    EXPECT_EQ(ClientP->State(), TriClientState_Disconnected);
}

// Builds the envelope alone, so a test can announce lengths that the following bytes don't honour.
// The size depends on the kind: 20 bytes for 0xF0, 24 for 0xF4 and 0xF7, 28 for 0xF8. OdaLen is
// written only for 0xF4 and 0xF8 and is ignored otherwise.
Bytes PduEnvelope(uint8_t Kind, uint16_t PduID, uint16_t BodyLen, uint32_t OdaLen,
                  uint32_t SerN = 1)
{
    CWire W;
    W.U8(Kind).U8(0x80).U16(PduID).U16(BodyLen).U16(0).U32(0).U32(SerN);
    if (Kind == 0xF4 || Kind == 0xF8) W.U32(OdaLen);
    W.U32(0);
    if (Kind == 0xF7 || Kind == 0xF8) W.U32(0);
    return W.Data();
}

// Where a body and ODA are announced as 8 and 4 bytes, the 12 zeros supply both in full, so the
// fault is in the envelope's meaning and not its length. The 0xFFFFFFF0 case sends no data at all:
// the client must fail on the announced size without waiting for it. The names are alphanumeric
// because gtest makes them part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientBadInput,
    ::testing::Values(
        BadInputCase{"ZeroByte", [] { return Bytes{0x00}; }, TriRc::ImproperEnvelope,
                     "improper envelope 00"},
        BadInputCase{"McKindOnStream",
                     [] {
                         return Bytes{0xF6, 0, 0, 0};
                     },
                     TriRc::ImproperEnvelope, "improper envelope f6"},
        BadInputCase{"SecondEnvA",
                     [] {
                         // A well-formed EnvA with the right session number: only its coming after
                         // the login makes it wrong.
                         return EnvABytes(TestTag0, TestTag1, 3, SessionID, 5, CTriPdu::NoSerN,
                                          CTriPdu::NoSerN);
                     },
                     TriRc::UnexpectedEnvelope, "<- EnvA (unexpected)"},
        BadInputCase{"EnvRAfterLogin", [] { return EnvRBytes(TriRc::BadAccount); },
                     TriRc::UnexpectedEnvelope, "<- EnvR (unexpected)"},
        BadInputCase{"EnvI0ToAClient",
                     [] { return EnvI0Bytes(TestTag0, TestTag1, 3, 1, "x", "y"); },
                     TriRc::ImproperEnvelope, "<- EnvI0 (not a server)"},
        BadInputCase{"EnvI1ToAClient",
                     [] { return EnvI1Bytes(TestTag0, TestTag1, 3, "x", "y", 1, 1, 0, 0); },
                     TriRc::ImproperEnvelope, "<- EnvI1 (not a server)"},
        BadInputCase{"UnknownPduId",
                     [] { return CWire().Raw(PduEnvelope(0xF8, 0x7777, 8, 4)).Zeros(12).Data(); },
                     TriRc::BadPduId,
                     "tst, PduId 0x7777 could not allocate PDU (pdu=8 bytes oda=4 bytes)"},
        BadInputCase{"OdaWhereNoneIsTaken",
                     [] { return CWire().Raw(PduEnvelope(0xF4, TestEvt, 8, 4)).Zeros(12).Data(); },
                     TriRc::UnexpectedOda, "tst, PduId 0x8001 did not expect ODA"},
        BadInputCase{"OdaLargerThanAnyBuffer",
                     [] { return PduEnvelope(0xF8, TestOdaReq, 4, 0xFFFFFFF0); },
                     TriRc::BadPduLength, "announces 4294967280 bytes of ODA"},
        BadInputCase{
            "BodyThatDoesNotDecode",
            [] {
                // All 64 announced bytes are there, so framing succeeds and the failure comes from
                // decoding the body. The expected line is the session failure itself, with BadPdu
                // as 4110000D.
                return CWire().Raw(PduEnvelope(0xF0, TestStrReq, 64, 0)).Raw(Bytes(64, 'x')).Data();
            },
            TriRc::BadPdu, "Session failure (4110000D)"}),
    [](const ::testing::TestParamInfo<BadInputCase>& Info) { return Info.param.Name; });

TEST_F(ClientWire, StreamEndsMidFrameAfterTheBytesCame)
{
    auto ClientP = NewClient(TestConfig(2000, 2000, 0));
    CRawPeer Peer = Login(*ClientP);
    // The envelope promises 8 body bytes and none follow. The half-read frame must not be
    // delivered or waited for: the closed stream ends the session as a plain transport failure.
    Peer.Send(PduEnvelope(0xF0, TestEvt, 8, 0));
    Peer.Close();
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::TransportFailure);
}

TEST_F(ClientWire, TruncatableBodyKeepsWhatFitsAndTheNextFrameIsReadIntact)
{
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);
    // 150 body bytes for a PDU that holds 8: 8 land, 144 (152 padded, minus 8) are dropped.
    Bytes Body;
    for (int i = 0; i < 150; ++i)
        Body.push_back(uint8_t(i + 1));
    // Padding brings the 150 bytes to 152, and the padding must be skipped with the rest. Dropping
    // only 142 bytes after the 8 kept would make the next envelope start two bytes early.
    Peer.Send(CWire().Raw(PduEnvelope(0xF0, TestTruncEvt, 150, 0, 3)).Raw(Body).Pad4().Data());
    auto Next = MakeEvt(0xAAAA, 0xBBBB);
    Peer.Send(FrameOf(*Next, 4));
    Inbound First, Second;
    ASSERT_TRUE(ClientP->NextInbound(&First));
    ASSERT_TRUE(ClientP->NextInbound(&Second));
    // The body counts up from 1, so its first four bytes 01 02 03 04 read in network order give
    // this value, and the next four give the second.
    EXPECT_EQ(Value1(First.PduP), 0x01020304u);
    EXPECT_EQ(Value2(First.PduP), 0x05060708u);
    EXPECT_EQ(Value2(Second.PduP), 0xBBBBu);
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

TEST_F(ClientWire, OutOfLineDataTravelsPaddedAndArrivesWhole)
{
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);
    const Bytes Oda = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeOdaReq(9, Oda), RspP.get());
    // EnvPAS, 4 body bytes, then the 10 bytes padded to 12.
    const Bytes Data = Peer.Read(28 + 4 + 12);
    auto F = ParseFrame(Data);
    ASSERT_TRUE(F);
    EXPECT_EQ(F->Head.Kind, 0xF8);
    // The envelope carries the true length, 10, and not the padded 12; that is how the receiver
    // knows which bytes to discard. The 5 byte answer below checks the same in the other
    // direction.
    EXPECT_EQ(F->Head.OdaLen, 10u);
    EXPECT_TRUE(SameBytes(F->Oda, Oda));
    auto Answer = MakeOdaRsp(10, {9, 8, 7, 6, 5});
    Peer.Send(FrameOf(*Answer, F->Head.SerN));
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(OdaBytes(RspP->Response()), (Bytes{9, 8, 7, 6, 5}));
}

TEST_F(ClientWire, AWriteThatBlocksAsksForWriteReadinessOnceUntilDrained)
{
    // The limits of 5000 here and in the login keep 3000 outstanding PDUs from being held back or
    // refused, so the socket is the only thing that can block.
    auto ClientP = NewClient(TestConfig(2000, 2000, 4, 5000, 5000));
    CRawPeer Peer = Login(*ClientP, SessionID, 5000);
    ShrinkBuffers(Peer.Fd(), 4096);
    OnTask([&] {
        ShrinkBuffers(ClientP->_HandlerP()->StreamP()->GetHandle(), 4096);
        return 0u;
    });
    // Events until the peer's unread bytes fill both buffers.
    const int Count = 3000;
    // At 32 bytes a frame this makes 96,000 bytes, far more than the shrunken buffers take while
    // the peer reads nothing. The rest has to queue in the client.
    for (int i = 0; i < Count; ++i)
        ClientP->PostReq(MakeEvt(uint32_t(i), 0), nullptr);
    ASSERT_TRUE(WaitFor([&] {
        return OnTask([&] {
                   CTriHandler* HP = ClientP->_HandlerP();
                   return uint32_t(HP && HP->WakeupPending());
               }) == 1;
    }));
    const uint32_t Queued = OnTask([&] { return ClientP->_HandlerP()->StreamP()->TxCells(); });
    EXPECT_GT(Queued, 0u);
    // Every frame arrives whole and in order once the peer reads.
    for (int i = 0; i < Count; ++i) {
        const ParsedFrame F = ReadFrame(Peer);
        ASSERT_EQ(F.Head.SerN, uint32_t(i));
        ASSERT_TRUE(SameBytes(F.Body, CWire().U32(uint32_t(i)).U32(0)));
    }
    // The peer can have read the last frame before the client has updated its own state, so this
    // is polled. Both must hold at the end: nothing left to send and no write wakeup still
    // requested.
    EXPECT_TRUE(WaitFor([&] {
        return OnTask([&] {
                   CTriHandler* HP = ClientP->_HandlerP();
                   return uint32_t(HP && !HP->WakeupPending() && HP->StreamP()->TxCells() == 0);
               }) == 1;
    }));
}

TEST_F(ClientWire, PdusHeldWhileConnectingGoOutInOrderAfterTheLogin)
{
    auto ClientP = NewClient(TestConfig());
    ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port()), 0u);
    CRawPeer Peer = m_Listener.Accept();
    Peer.Read(44);
    // The login is still unanswered, so _Tx must hold these PDUs rather than write them. They
    // bypass PostReq and so get their serial numbers by hand; 500 and up can't be confused with
    // numbers the client would assign itself.
    OnTask([&] {
        for (uint32_t i = 0; i < 3; ++i) {
            auto PduP = MakeEvt(i, 100 + i);
            PduP->SerN(500 + i);
            ClientP->_Tx(PduP);
        }
        return uint32_t(ClientP->HoldQ().Size());
    });
    Peer.Send(EnvABytes(TestTag0, TestTag1, 3, SessionID, 5, CTriPdu::NoSerN, CTriPdu::NoSerN));
    for (uint32_t i = 0; i < 3; ++i) {
        const ParsedFrame F = ReadFrame(Peer);
        EXPECT_EQ(F.Head.SerN, 500 + i);
    }
    EXPECT_EQ(OnTask([&] { return uint32_t(ClientP->HoldQ().Size()); }), 0u);
}

TEST_F(ClientWire, AFreshConnectDropsHeldPdusAndEndsPendingRequests)
{
    auto ClientP = NewClient(TestConfig(2000, 2000, 0));
    CRawPeer Peer = Login(*ClientP);
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(1, 2), RspP.get());
    ReadFrame(Peer);
    ASSERT_EQ(ClientP->Disconnect(), 0u);
    // Starts at 1 so that the 0 expected below must have come from the note: a disconnect that was
    // asked for carries no error.
    uint32_t Code = 1;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, 0u);
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(RspP->Result(), TriRc::SessionEnded);
    EXPECT_EQ(ClientP->Disconnect(), TriRc::AlreadyDisconnected);

    // Held while disconnected; the next connect starts a new session and drops it.
    OnTask([&] {
        ClientP->HoldQ() += MakeEvt(1, 1);
        return 0u;
    });
    ASSERT_EQ(ClientP->ConnectTo(m_Listener.Port()), 0u);
    CRawPeer Second = m_Listener.Accept();
    Second.Read(44);
    // A different session number is accepted here because the client logged in afresh. The same
    // answer to a resuming login would be a session mismatch.
    Second.Send(
        EnvABytes(TestTag0, TestTag1, 3, SessionID + 1, 5, CTriPdu::NoSerN, CTriPdu::NoSerN));
    // The third argument asks for the second Connect note; the one from the first login is already
    // recorded and would satisfy the wait at once.
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect, nullptr, 2));
    EXPECT_EQ(OnTask([&] { return uint32_t(ClientP->HoldQ().Size()); }), 0u);
    // Serial numbers restarted at 0, and the first frame is the new request.
    auto NextP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(3, 4), NextP.get());
    const ParsedFrame F = ReadFrame(Second);
    EXPECT_EQ(F.Head.PduID, TestReq);
    EXPECT_EQ(F.Head.SerN, 0u);
    // PostReq was given a plain pointer to NextP, so the request is brought to its end before
    // NextP goes out of scope.
    ASSERT_EQ(ClientP->Disconnect(), 0u);
    ASSERT_TRUE(NextP->Wait());
}

// A break in the middle of traffic: the client logs in again with EnvI1 and sends again what the
// server reports it has not received.
TEST_F(ClientWire, AResumedSessionReplaysWhatThePeerMissed)
{
    auto ClientP = NewClient(TestConfig());
    CRawPeer Peer = Login(*ClientP);
    auto R0 = std::make_unique<CTestRsp>(ClientP.Get());
    auto R1 = std::make_unique<CTestRsp>(ClientP.Get());
    auto R2 = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(100, 0), R0.get());
    ClientP->PostReq(MakeReq(101, 0), R1.get());
    ClientP->PostReq(MakeReq(102, 0), R2.get());
    for (int i = 0; i < 3; ++i)
        ReadFrame(Peer);
    // The server's own request 9 reached the client before the cut.
    auto ServerReq = MakeReq(7, 7);
    Peer.Send(FrameOf(*ServerReq, 9));
    Inbound In;
    // Waiting for the request here makes sure the client has taken in serial 9 before the cut;
    // otherwise its next login might not report it.
    ASSERT_TRUE(ClientP->NextInbound(&In));
    Peer.Close();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Break));

    CRawPeer Again = m_Listener.Accept();
    ASSERT_TRUE(Again.Ok());
    // EnvI1 is 12 bytes longer than the 44 byte EnvI0. It names the session to resume, the last
    // serial the client sent, 2, and the last it received, 9.
    EXPECT_TRUE(SameBytes(Again.Read(56),
                          EnvI1Bytes(TestTag0, TestTag1, 3, "ops", "secret", SessionID, 10, 2, 9)));
    // The server got request 0 only; it answers after the login.
    Again.Send(EnvABytes(TestTag0, TestTag1, 3, SessionID, 5, 9, 0));
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect));
    // The server's answer reported 0 as the last serial it received, so the client sends 1 and 2
    // again, in order and under their old numbers. Request 0 is not repeated but still awaits its
    // response.
    EXPECT_EQ(ReadFrame(Again).Head.SerN, 1u);
    EXPECT_EQ(ReadFrame(Again).Head.SerN, 2u);
    EXPECT_TRUE(m_LogP->Has("w (tst 127.0.0.1) 'ops' Retransmission PDUs queued"));
    // Answers given across the break are not lost either: the response to 9 goes out once.
    In.RspP->Respond(MakeRsp(70, 70));
    const ParsedFrame Answer = ReadFrame(Again);
    EXPECT_EQ(Answer.Head.PduID, TestRsp);
    EXPECT_EQ(Answer.Head.SerN, 9u);
    for (uint32_t SerN : {0u, 1u, 2u}) {
        auto Rsp = MakeRsp(SerN, SerN);
        Again.Send(FrameOf(*Rsp, SerN));
    }
    for (auto* RP : {R0.get(), R1.get(), R2.get()}) {
        ASSERT_TRUE(RP->Wait());
        EXPECT_EQ(RP->Result(), 0u);
        // Requests 1 and 2 crossed the wire twice, yet each must end exactly once, with the single
        // answer it gets.
        EXPECT_EQ(RP->Endings(), 1u);
    }
}

TEST_F(ClientWire, ResumptionFailsWhenTheSessionOrTheLogDoesNotMatch)
{
    struct Case
    {
        const char* Name;
        uint32_t Session;
        uint32_t PeerLastRx;
        uint32_t Code;
        const char* Line;
    };
    // Three requests were sent (serials 0 to 2); a log of 4 holds them all.
    for (const Case& C : {Case{"OtherSession", SessionID + 5, 0, TriRc::SessionMismatch,
                               "<- EnvA (session mismatch)"},
                          Case{"PeerReportsUnknownSerial", SessionID, 1234, TriRc::TransactionLost,
                               "Insufficient retransmission log for recovery"}}) {
        // The log is shared by both rounds; clearing it keeps a line from the first case from
        // satisfying the second.
        m_LogP->Clear();
        // One reconnect is allowed, enough to reach the resuming login. A refused resumption must
        // then end the session with its own code.
        auto ClientP = NewClient(TestConfig(2000, 2000, 1, 5000, 4));
        CRawPeer Peer = Login(*ClientP);
        auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
        // A lifetime of ten seconds: the session, not the request's time-out, is to end it.
        ClientP->PostReq(MakeReq(0, 0, Now() + 1000), RspP.get());
        ClientP->PostReq(MakeEvt(1, 0), nullptr);
        ClientP->PostReq(MakeEvt(2, 0), nullptr);
        Peer.Close();
        CRawPeer Again = m_Listener.Accept();
        Again.Read(56);
        // Each case spoils one value only. The first reports a plausible serial 0 under a foreign
        // session; the second has the right session but reports 1234, which the client never sent,
        // so no replay position can be found in its log.
        Again.Send(EnvABytes(TestTag0, TestTag1, 3, C.Session, 5, CTriPdu::NoSerN, C.PeerLastRx));
        uint32_t Code = 0;
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code)) << C.Name;
        EXPECT_EQ(Code, C.Code) << C.Name;
        EXPECT_TRUE(m_LogP->Has(C.Line)) << C.Name;
        // The session is given up: what was pending ends with the session.
        ASSERT_TRUE(RspP->Wait());
        EXPECT_EQ(RspP->Result(), TriRc::SessionEnded);
    }
}

} // namespace
