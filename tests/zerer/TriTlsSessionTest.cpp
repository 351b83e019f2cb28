// Sessions over TLS, library client against library server: transactions with large bodies,
// verification failures and verification turned off, handshakes that never complete, and
// resumption after a cut.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "serverkit/CKitServer.h"
#include "support/KitFixture.h"
#include "support/ScriptedPeer.h"
#include "support/TestCertificates.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace QmTest;

namespace {

class TlsSession : public KitTest
{
protected:
    static void SetUpTestSuite() { s_PkiP = new CTestPki; }
    static void TearDownTestSuite()
    {
        delete s_PkiP;
        s_PkiP = nullptr;
    }

    void Serve(const CTestPki::Pair& Cert, const TriConfig* ConfigP = TestConfig())
    {
        ASSERT_EQ(Tri_Ssl(Cert.Cert.c_str(), Cert.Key.c_str()), 0u);
        ASSERT_EQ(Tri_TlsTrust(s_PkiP->CaFile().c_str(), nullptr), 0u);
        StartKit(ConfigP, TriServer_Ssl);
    }
    void TearDown() override
    {
        Tri_TlsTrust(nullptr, nullptr);
        Tri_TlsVerifyPeer(true);
        KitTest::TearDown();
    }

    TQmfRef<CTestClient> NewClient(const char* HostP = "localhost")
    {
        TQmfRef<CTestClient> ClientP(
            new CTestClient(m_ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
        EXPECT_EQ(ClientP->ConnectTo(m_Kit->Port(), HostP, TriTransport_Ssl), 0u);
        return ClientP;
    }

    static CTestPki* s_PkiP;
};

CTestPki* TlsSession::s_PkiP = nullptr;

TEST_F(TlsSession, RequestsWithLargeBodiesCrossAVerifiedConnection)
{
    Serve(s_PkiP->Server());
    for (const char* Host : {"localhost", "127.0.0.1"}) {
        auto ClientP = NewClient(Host);
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect)) << Host;
        EXPECT_TRUE(m_LogP->Has("SSL connection accepted from '127.0.0.1:"));
        // Larger than a TLS record, so that decrypted bytes wait inside the stream.
        std::vector<uint8_t> Oda(200000);
        for (size_t i = 0; i < Oda.size(); ++i)
            Oda[i] = uint8_t(i * 7);
        std::vector<std::unique_ptr<CTestRsp>> Rsps;
        for (uint32_t i = 0; i < 4; ++i) {
            Rsps.push_back(std::make_unique<CTestRsp>(ClientP.Get()));
            ClientP->PostReq(MakeOdaReq(i, Oda), Rsps.back().get());
        }
        for (auto& RspP : Rsps) {
            ASSERT_TRUE(RspP->Wait());
            ASSERT_EQ(RspP->Result(), 0u);
            EXPECT_EQ(OdaBytes(RspP->Response()), Oda);
        }
        uint32_t Result = 1;
        ClientP->XactReq(MakeReq(1, 2), &Result, "Small");
        EXPECT_EQ(Result, 0u);
    }
}

TEST_F(TlsSession, AServerThatFailsVerificationIsRefusedUnlessVerificationIsOff)
{
    struct Case
    {
        const char* Name;
        const CTestPki::Pair& (CTestPki::*Cert)() const;
        bool Verify;
        uint32_t Code;
    };
    for (const Case& C :
         {Case{"SelfSigned", &CTestPki::SelfSigned, true, TriRc::SecureChannelFailure},
          Case{"OtherHost", &CTestPki::OtherHost, true, TriRc::SecureChannelFailure},
          Case{"SelfSignedNoVerify", &CTestPki::SelfSigned, false, 0}}) {
        m_LogP->Clear();
        Serve((s_PkiP->*C.Cert)());
        Tri_TlsVerifyPeer(C.Verify);
        auto ClientP = NewClient();
        if (C.Code == 0) {
            EXPECT_TRUE(ClientP->WaitNote(ClientNote::Connect)) << C.Name;
        } else {
            uint32_t Code = 0;
            ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code)) << C.Name;
            EXPECT_EQ(Code, C.Code) << C.Name;
            EXPECT_TRUE(m_LogP->Has("TLS handshake failed: ")) << C.Name;
            EXPECT_TRUE(m_LogP->Has("verif")) << C.Name;
        }
        m_Kit.reset();
        Tri_TlsVerifyPeer(true);
    }
}

TEST_F(TlsSession, HandshakesThatNeverCompleteAreBoundedByTheLoginTimeOut)
{
    Serve(s_PkiP->Server(), TestConfig(2000, 300));
    m_Kit->LoginTimeoutMs(300);
    // A plain TCP peer on the TLS port that says nothing.
    CRawPeer Silent = CRawPeer::Connect(m_Kit->Port());
    ASSERT_TRUE(Silent.Ok());
    EXPECT_TRUE(Silent.WaitClosed());
    EXPECT_TRUE(m_LogP->Has("No login in time"));
    // A TLS client at a plain TCP server that never answers the handshake.
    CRawListener Mute;
    TQmfRef<CTestClient> ClientP(new CTestClient(m_ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(ClientP->ConnectTo(Mute.Port(), "localhost", TriTransport_Ssl), 0u);
    CRawPeer Peer = Mute.Accept();
    ASSERT_TRUE(Peer.Ok());
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::HandshakeTimeout);
}

// With the clock held still no timer fires: the connect, the handshake and the login run on
// readiness alone.
class TlsSessionByHand : public TlsSession
{
protected:
    TlsSessionByHand() { m_ManualClock = true; }
};

TEST_F(TlsSessionByHand, AVerifiedConnectCompletesWithoutATimerFiring)
{
    Serve(s_PkiP->Server());
    auto ClientP = NewClient();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    uint32_t Result = 1;
    ClientP->XactReq(MakeReq(1, 2), &Result, "Still");
    EXPECT_EQ(Result, 0u);
}

TEST_F(TlsSession, ACutSessionIsResumedOverTls)
{
    Serve(s_PkiP->Server());
    auto ClientP = NewClient();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    ASSERT_TRUE(SessionP);
    HoldAnswers();
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(3, 4, Now() + 1000), RspP.get());
    const auto Answers = Held(1);
    ASSERT_EQ(Answers.size(), 1u);
    m_Kit->OnTask([&] {
        SessionP->CutNextFrame(12);
        Answers[0]->Respond(MakeRsp(30, 40));
    });
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect));
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(RspP->Result(), 0u);
    EXPECT_EQ(Value1(RspP->Response()), 30u);
    EXPECT_EQ(m_Kit->Logins(), 1u) << "the session was resumed, not made anew";
}

} // namespace
