// A served port against scripted clients on loopback: the exact bytes of an accepted login,
// refusals, bad input before and after the login, the login time-out, resumption of held
// sessions, and one misbehaving connection next to a working one.
#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriReqWheel.h"
#include "ZerER/CTriServer.h"
#include "serverkit/CKitServer.h"
#include "support/KitFixture.h"
#include "support/ScriptedPeer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace QmTest;

namespace {

class ServerWire : public KitTest
{
protected:
    CRawPeer Connect() { return CRawPeer::Connect(m_Kit->Port()); }

    Bytes Login(const std::string& Id = "ops", const std::string& Pw = "pw", uint32_t MaxPend = 7)
    {
        return EnvI0Bytes(TestTag0, TestTag1, 3, MaxPend, Id, Pw);
    }

    // Logs in and returns the connection with the EnvA read.
    CRawPeer LoggedIn()
    {
        CRawPeer Peer = Connect();
        Peer.Send(Login());
        EXPECT_EQ(Peer.Read(24).size(), 24u);
        return Peer;
    }

    std::string PortLine(const char* TextP) const
    {
        char Line[128];
        std::snprintf(Line, sizeof Line, "Tcp/Ip Port %d %s", int(m_Kit->Port()), TextP);
        return Line;
    }
};

TEST_F(ServerWire, AnAcceptedLoginIsAnsweredWithTheExactEnvA)
{
    StartKit();
    EXPECT_TRUE(m_LogP->Has(PortLine("Begin port service")));
    EXPECT_TRUE(m_LogP->Has(PortLine("Begin Protocol Service 5a.17 (tst)")));
    CRawPeer Peer = Connect();
    ASSERT_TRUE(Peer.Send(Login("ops", "pw", 7)));
    EXPECT_TRUE(SameBytes(
        Peer.Read(24), EnvABytes(TestTag0, TestTag1, 3, 1, 10, CTriPdu::NoSerN, CTriPdu::NoSerN)));
    ASSERT_TRUE(WaitFor([&] { return m_Kit->LastSession() != nullptr; }));
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    EXPECT_EQ(SessionP->SessionID(), 1u);
    EXPECT_EQ(OnTask([&] { return SessionP->ReqWheelP()->MaxPend(); }), 7u);
    EXPECT_TRUE(m_LogP->Has(PortLine("TCP connection accepted from '127.0.0.1:")));
    const std::string Key = std::string("(tst ") + SessionP->HostP() + ") 'ops' ";
    EXPECT_TRUE(m_LogP->Has("i " + Key + "<- EnvI0"));
    EXPECT_TRUE(m_LogP->Has("i " + Key + "Protocol 5a.17 connection accepted"));
    EXPECT_TRUE(m_LogP->Has("i " + Key + "-> EnvA"));

    // Requests are answered with the request's serial number; events are taken silently.
    auto Evt = MakeEvt(1, 2);
    Peer.Send(FrameOf(*Evt, 0));
    auto Req = MakeReq(40, 41);
    Peer.Send(FrameOf(*Req, 1));
    auto F = ParseFrame(Peer.Read(32));
    ASSERT_TRUE(F);
    EXPECT_EQ(F->Head.PduID, TestRsp);
    EXPECT_EQ(F->Head.SerN, 1u);
    EXPECT_TRUE(SameBytes(F->Body, CWire().U32(40).U32(41)));
    EXPECT_EQ(m_Kit->Requests(), 2u);
}

// An answer given on the transport thread goes out before the thread does anything else: the
// request handler keeps the thread until the client has read the answer.
TEST_F(ServerWire, AnAnswerGivenOnTheTransportThreadGoesOutAtOnce)
{
    StartKit();
    std::atomic<bool> Answered{false}, ReadBack{false}, Left{false};
    m_Kit->OnRequest([&](CKitSession&, TQmfRef<CTriPdu>, TQmfRef<CTriRspTx> RspP, bool) {
        if (!RspP) return;
        Answered = RspP->Respond(MakeRsp(7, 8));
        WaitFor([&] { return ReadBack.load(); }, std::chrono::seconds(20));
        Left = true;
    });
    CRawPeer Peer = LoggedIn();
    Peer.Send(FrameOf(*MakeReq(1, 2), 0));
    auto F = ParseFrame(Peer.Read(32));
    ReadBack = true;
    ASSERT_TRUE(WaitFor([&] { return Left.load(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(F);
    EXPECT_TRUE(Answered.load());
    EXPECT_EQ(F->Head.PduID, TestRsp);
    EXPECT_EQ(F->Head.SerN, 0u);
    EXPECT_TRUE(SameBytes(F->Body, CWire().U32(7).U32(8)));
}

// A peer that logs in badly again and again, from connection after connection, is written to
// the log once and then in a summary, whichever of its addresses each attempt came from.
TEST_F(ServerWire, RefusalsFromManyConnectionsAreLoggedOnceAndThenSummarised)
{
    std::atomic<uint64_t> NowMs{1};
    QmfRepeatLimiter().SetClock([&NowMs] { return NowMs.load(); });
    StartKit();
    m_Kit->RefuseLogins(TriRc::BadAccount);
    for (int i = 0; i < 20; ++i) {
        CRawPeer Peer = Connect();
        ASSERT_TRUE(Peer.Send(Login()));
        EXPECT_TRUE(SameBytes(Peer.Read(256), EnvRBytes(TriRc::BadAccount))) << i;
    }
    EXPECT_EQ(m_Kit->Refusals(), 20u);
    EXPECT_EQ(m_LogP->Count("Protocol 5a.17 connection refused"), 1u);
    EXPECT_EQ(m_LogP->Count("-> EnvR (41100203)"), 20u);
    NowMs += CQmfRepeatLimiter::DefaultWindowMs;
    QmfRepeatLimiter().Flush();
    EXPECT_TRUE(m_LogP->WaitForLine(
        'w', PortLine("Protocol 5a.17 connection refused repeated 19 times in the last 10 s")));
    QmfRepeatLimiter().SetClock({});
}

TEST_F(ServerWire, ThreeRefusalsAreAnsweredAndTheFourthClosesTheConnection)
{
    StartKit();
    m_Kit->RefuseLogins(TriRc::BadAccount);
    CRawPeer Peer = Connect();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Peer.Send(Login()));
        EXPECT_TRUE(SameBytes(Peer.Read(256), EnvRBytes(TriRc::BadAccount))) << i;
    }
    ASSERT_TRUE(Peer.Send(Login()));
    EXPECT_TRUE(Peer.WaitClosed());
    EXPECT_EQ(m_Kit->Refusals(), 4u);
    EXPECT_EQ(m_LogP->Occurrences("Protocol 5a.17 connection refused"), 4u);
    EXPECT_EQ(m_LogP->Count("-> EnvR (41100203)"), 3u);
    EXPECT_TRUE(m_LogP->Has("Session failure (41100203)"));
}

TEST_F(ServerWire, UnservedProtocolsAndUnknownSessionsAreRefused)
{
    StartKit();
    struct Case
    {
        const char* Name;
        Bytes Login;
        uint32_t Code;
    };
    for (const Case& C :
         {Case{"OtherTag", EnvI0Bytes(0x2B, 0xA7, 0, 10, "ops", "pw"), TriRc::ProtocolNotAvailable},
          Case{"UnknownSession",
               EnvI1Bytes(TestTag0, TestTag1, 3, "ops", "pw", 999, 10, CTriPdu::NoSerN,
                          CTriPdu::NoSerN),
               TriRc::SessionGone}}) {
        CRawPeer Peer = Connect();
        Peer.Send(C.Login);
        EXPECT_TRUE(SameBytes(Peer.Read(256), EnvRBytes(C.Code))) << C.Name;
        // The connection stays up for another login.
        Peer.Send(Login());
        EXPECT_EQ(Peer.Read(24).size(), 24u) << C.Name;
    }
}

struct ServerBadCase
{
    const char* Name;
    bool AfterLogin;
    std::function<Bytes()> Input;
    const char* Line;
    uint32_t SessionEnd; // the session's end code; 0 when no session exists
};

void PrintTo(const ServerBadCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class ServerBadInput : public ServerWire, public ::testing::WithParamInterface<ServerBadCase>
{
};

TEST_P(ServerBadInput, ClosesTheConnection)
{
    const ServerBadCase& C = GetParam();
    StartKit(TestConfig(2000, 2000, 4, 0));
    CRawPeer Peer = C.AfterLogin ? LoggedIn() : Connect();
    Peer.Send(C.Input());
    EXPECT_TRUE(Peer.WaitClosed());
    EXPECT_TRUE(m_LogP->WaitFor(C.Line)) << C.Line;
    if (C.SessionEnd != 0) {
        ASSERT_TRUE(WaitFor([&] { return m_Kit->LastSession()->DisconnectResult() != 0; }));
        EXPECT_EQ(m_Kit->LastSession()->DisconnectResult(), C.SessionEnd);
    }
}

Bytes EnvPsHead(uint16_t PduID, uint16_t BodyLen, uint32_t SerN)
{
    return CWire().U8(0xF7).U8(0).U16(PduID).U16(BodyLen).U16(0).U32(0).U32(SerN).U32(0).U32(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBadInput,
    ::testing::Values(
        ServerBadCase{"PduBeforeLogin", false,
                      [] { return CWire().Raw(EnvPsHead(TestReq, 8, 0)).Zeros(8).Data(); },
                      "attempted EnvPS envelope without login (127.0.0.1:", 0},
        ServerBadCase{"EnvAToAServer", false,
                      [] { return EnvABytes(TestTag0, TestTag1, 3, 1, 1, 0, 0); },
                      "<- EnvA (not a server)", 0},
        ServerBadCase{"EnvRToAServer", false, [] { return EnvRBytes(5); }, "<- EnvR (not a client)",
                      0},
        ServerBadCase{"ImproperByte", false, [] { return Bytes{0x42}; }, "improper envelope 42", 0},
        ServerBadCase{"SecondLogin", true,
                      [] { return EnvI0Bytes(TestTag0, TestTag1, 3, 1, "a", "b"); },
                      "<- EnvI0 (unexpected)", TriRc::UnexpectedEnvelope},
        ServerBadCase{"UnknownPduAfterLogin", true,
                      [] { return CWire().Raw(EnvPsHead(0x1234, 8, 0)).Zeros(8).Data(); },
                      "tst, PduId 0x1234 could not allocate PDU (pdu=8 bytes oda=0 bytes)",
                      TriRc::BadPduId}),
    [](const ::testing::TestParamInfo<ServerBadCase>& Info) { return Info.param.Name; });

TEST_F(ServerWire, PeerClosingMidFrameEndsTheSession)
{
    StartKit(TestConfig(2000, 2000, 4, 0));
    CRawPeer Peer = LoggedIn();
    Peer.Send(CWire().Raw(EnvPsHead(TestReq, 8, 0)).Zeros(3).Data());
    Peer.Close();
    // A hold time of 0 keeps no broken session.
    ASSERT_TRUE(WaitFor([&] { return m_Kit->LastSession()->DisconnectResult() != 0; }));
    EXPECT_EQ(m_Kit->LastSession()->DisconnectResult(), TriRc::TransportFailure);
    EXPECT_EQ(m_Kit->LastSession()->ServerState(), TriServerState_Ended);
}

TEST_F(ServerWire, AConnectionWithoutALoginIsClosedAfterTheLoginTimeOut)
{
    StartKit();
    m_Kit->LoginTimeoutMs(200);
    CRawPeer Peer = Connect();
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Peer.WaitClosed());
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(150));
    EXPECT_TRUE(m_LogP->Has("No login in time (127.0.0.1:"));
}

// A session whose connection broke is held; a login with EnvI1 resumes it if the session, the
// credentials and the transport match.
TEST_F(ServerWire, AHeldSessionIsResumedOnlyByItsOwnClient)
{
    StartKit();
    CRawPeer Peer = LoggedIn();
    // Two requests reach the server; the first answer is lost in the cut.
    m_Kit->OnRequest([](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        if (RspP) RspP->Respond(MakeRsp(Value1(PduP), 0));
    });
    auto Req = MakeReq(10, 0);
    Peer.Send(FrameOf(*Req, 0));
    ParseFrame(Peer.Read(32));
    // Busy while the first connection still stands.
    CRawPeer Early = Connect();
    Early.Send(EnvI1Bytes(TestTag0, TestTag1, 3, "ops", "pw", 1, 10, 0, 0));
    EXPECT_TRUE(SameBytes(Early.Read(256), EnvRBytes(TriRc::SessionBusy)));
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    m_Kit->OnTask([&] { SessionP->CutNextFrame(10); });
    auto Req2 = MakeReq(11, 0);
    Peer.Send(FrameOf(*Req2, 1));
    EXPECT_EQ(Peer.Read(10).size(), 10u);
    EXPECT_TRUE(Peer.WaitClosed());
    ASSERT_TRUE(WaitFor([&] { return SessionP->ServerState() == TriServerState_Broken; }));
    EXPECT_TRUE(m_LogP->WaitFor("Break"));

    struct Case
    {
        const char* Name;
        Bytes Login;
        uint32_t Code;
    };
    for (const Case& C :
         {Case{"WrongPassword", EnvI1Bytes(TestTag0, TestTag1, 3, "ops", "nope", 1, 10, 1, 0),
               TriRc::BadAccount},
          Case{"LogCannotServe", EnvI1Bytes(TestTag0, TestTag1, 3, "ops", "pw", 1, 10, 1, 77),
               TriRc::TransactionLost}}) {
        CRawPeer Bad = Connect();
        Bad.Send(C.Login);
        EXPECT_TRUE(SameBytes(Bad.Read(256), EnvRBytes(C.Code))) << C.Name;
    }
    // The account id is matched without regard to case; the server's log sends the cut response
    // again (the responses of the log all go out once more).
    CRawPeer Again = Connect();
    Again.Send(EnvI1Bytes(TestTag0, TestTag1, 3, "OPS", "pw", 1, 10, 1, CTriPdu::NoSerN));
    EXPECT_TRUE(
        SameBytes(Again.Read(24), EnvABytes(TestTag0, TestTag1, 3, 1, 10, CTriPdu::NoSerN, 1)));
    std::vector<uint32_t> Answered;
    for (int i = 0; i < 2; ++i) {
        auto F = ParseFrame(Again.Read(32));
        ASSERT_TRUE(F);
        Answered.push_back(F->Head.SerN);
    }
    EXPECT_EQ(Answered, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(WaitFor([&] { return SessionP->ServerState() == TriServerState_Active; }));
    EXPECT_TRUE(m_LogP->Has("Rebinding to client '127.0.0.1:"));
    EXPECT_TRUE(m_LogP->Has("i (tst 127.0.0.1:"));
    EXPECT_TRUE(m_LogP->WaitFor("Reconnect"));
}

// Ticks come only when the test moves the clock.
class ServerWireByHand : public ServerWire
{
protected:
    ServerWireByHand() { m_ManualClock = true; }
};

TEST_F(ServerWireByHand, ABrokenSessionNotResumedEndsWithReconnectTimeout)
{
    // A hold of 5 s: the session ends with the sixth tick after the break, between 5 and 6
    // ticks' time later.
    StartKit(TestConfig(2000, 2000, 4, 5000));
    CRawPeer Peer = LoggedIn();
    TQmfRef<CKitSession> SessionP;
    ASSERT_TRUE(WaitFor([&] { return (SessionP = m_Kit->LastSession()) != nullptr; }));
    Peer.Close();
    ASSERT_TRUE(WaitFor([&] { return SessionP->ServerState() == TriServerState_Broken; }));
    AdvanceTicks(5);
    EXPECT_EQ(SessionP->ServerState(), TriServerState_Broken);
    AdvanceTicks(1);
    EXPECT_EQ(SessionP->ServerState(), TriServerState_Ended);
    EXPECT_EQ(SessionP->DisconnectResult(), TriRc::ReconnectTimeout);
    EXPECT_TRUE(m_LogP->Has("Disconnect (4110010d)"));
}

// A connection that floods, or sends garbage, ends or is served without stalling the others.
TEST_F(ServerWire, AFloodOrGarbageOnOneConnectionDoesNotStallAnother)
{
    StartKit();
    CRawPeer Flood = LoggedIn();
    CRawPeer Garbage = Connect();
    CRawPeer Good = LoggedIn();
    std::thread Flooder([&] {
        auto Evt = MakeEvt(1, 1);
        Bytes Burst;
        for (uint32_t i = 0; i < 4096; ++i) {
            const Bytes F = FrameOf(*Evt, i);
            Burst.insert(Burst.end(), F.begin(), F.end());
        }
        for (int Round = 0; Round < 8; ++Round)
            Flood.Send(Burst);
    });
    Garbage.Send(Bytes(4096, 0x00));
    for (uint32_t i = 0; i < 50; ++i) {
        auto Req = MakeReq(i, i);
        ASSERT_TRUE(Good.Send(FrameOf(*Req, i)));
        auto F = ParseFrame(Good.Read(32));
        ASSERT_TRUE(F) << i;
        EXPECT_EQ(F->Head.SerN, i);
    }
    EXPECT_TRUE(Garbage.WaitClosed());
    Flooder.join();
    EXPECT_TRUE(WaitFor([&] { return m_Kit->Requests() >= 8 * 4096 + 50; }));
}

} // namespace
