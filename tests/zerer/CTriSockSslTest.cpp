// TLS streams over real TCP pairs, driven without blocking: handshakes waiting in both
// directions, verification of servers, buffered records, closes, vanished peers and the task's
// certificate.
#include "ZerER/CTriSockSsl.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriSockTcp.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "support/ActorTestSupport.h"
#include "support/CScopedEnv.h"
#include "support/TcpPair.h"
#include "support/TestCertificates.h"
#include "support/TlsDrive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using QmTest::DriveHandshakes;
using QmTest::HandshakeOutcome;
using QmTest::TlsContext;
using ::testing::HasSubstr;

class TlsStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Tcp.Ok());
        ASSERT_EQ(Tri_TlsTrust(Pki().CaFile().c_str(), nullptr), 0u);
    }
    void TearDown() override
    {
        Tri_TlsTrust(nullptr, nullptr);
        Tri_TlsVerifyPeer(true);
    }
    static const CTestPki& Pki() { return CTestPki::Shared(); }

    // Client on end A (expecting HostNameP), server on end B with the given certificate.
    void MakePair(const CTestPki::Pair& ServerCert, const char* HostNameP = "localhost")
    {
        m_ServerCtx = TlsContext(ServerCert.Cert, ServerCert.Key);
        m_ClientFd = m_Tcp.A();
        m_ServerFd = m_Tcp.B();
        m_Client.reset(new CTriSockSsl(m_Tcp.TakeA(), CTriSockSsl::RoleClient, m_ClientCtx.get()));
        m_Client->SetPeerHostName(HostNameP);
        m_Server.reset(new CTriSockSsl(m_Tcp.TakeB(), CTriSockSsl::RoleServer, m_ServerCtx.get()));
    }
    void Connect(const CTestPki::Pair& ServerCert)
    {
        MakePair(ServerCert);
        const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
        ASSERT_EQ(Out.Client, TriHandshake::Done) << m_Client->FailureText();
        ASSERT_EQ(Out.Server, TriHandshake::Done) << m_Server->FailureText();
    }

    AceScope m_Ace;
    QmTest::CTcpPair m_Tcp;
    std::unique_ptr<ACE_SSL_Context> m_ClientCtx = TlsContext();
    std::unique_ptr<ACE_SSL_Context> m_ServerCtx;
    std::unique_ptr<CTriSockSsl> m_Client, m_Server;
    int m_ClientFd = -1, m_ServerFd = -1;
};

// The server's certificate flight outgrows the small socket buffers, so the server waits for
// writability as well as readability; the client waits for the server's answers.
TEST_F(TlsStream, HandshakeWaitsForReadAndWriteReadiness)
{
    QmTest::ShrinkBuffers(m_Tcp.A(), 1);
    QmTest::ShrinkBuffers(m_Tcp.B(), 1);
    MakePair(Pki().BigServer());
    const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
    ASSERT_EQ(Out.Client, TriHandshake::Done) << m_Client->FailureText();
    ASSERT_EQ(Out.Server, TriHandshake::Done) << m_Server->FailureText();
    EXPECT_GT(Out.ClientWaits.Reads, 0);
    EXPECT_GT(Out.ServerWaits.Reads, 0);
    EXPECT_GT(Out.ServerWaits.Writes, 0);
    EXPECT_EQ(SSL_version(m_Client->Stream().ssl()), TLS1_3_VERSION);
    EXPECT_STREQ(m_Client->FailureText(), "");

    // Data written in one direction arrives in the other.
    EXPECT_EQ(m_Client->SendData("ping", 4), 4);
    char Buf[8] = {};
    ASSERT_TRUE(QmTest::WaitReady(m_Server->GetHandle(), TriIoWait::Read));
    EXPECT_EQ(m_Server->Rx(Buf, sizeof Buf), 4);
    EXPECT_STREQ(Buf, "ping");
}

// A write before the handshake is complete steps the handshake and then waits for the server's
// answer: a write that needs a read.
TEST_F(TlsStream, WriteBeforeTheHandshakeCompletesWaitsForRead)
{
    MakePair(Pki().Server());
    EXPECT_EQ(m_Client->SendData("early", 5), 0);
    EXPECT_EQ(m_Client->Wants(), TriIoWait::Read);
    char Buf[8] = {};
    EXPECT_EQ(m_Server->Rx(Buf, sizeof Buf), CTriSock::RxWouldBlock);
    EXPECT_FALSE(m_Server->HandshakeDone());

    const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
    ASSERT_EQ(Out.Client, TriHandshake::Done) << m_Client->FailureText();
    ASSERT_EQ(Out.Server, TriHandshake::Done) << m_Server->FailureText();
    EXPECT_EQ(m_Client->SendData("early", 5), 5);
    int32_t N = CTriSock::RxWouldBlock;
    while (N == CTriSock::RxWouldBlock && QmTest::WaitReady(m_ServerFd, TriIoWait::Read))
        N = m_Server->Rx(Buf, sizeof Buf);
    EXPECT_EQ(N, 5);
    EXPECT_STREQ(Buf, "early");
}

struct VerifyCase
{
    const char* Name;
    const CTestPki::Pair& (CTestPki::*Cert)() const;
    const char* Trust; // "file", "dir" or "system"
    bool Verify;
    const char* HostName;
    const char* Failure; // null: the handshake succeeds
};

void PrintTo(const VerifyCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class TlsVerify : public TlsStream, public ::testing::WithParamInterface<VerifyCase>
{
};

TEST_P(TlsVerify, ClientVerifiesTheServer)
{
    const VerifyCase& C = GetParam();
    const std::string Trust = C.Trust;
    if (Trust == "dir") {
        ASSERT_EQ(Tri_TlsTrust(nullptr, Pki().CaDir().c_str()), 0u);
    } else if (Trust == "system") {
        ASSERT_EQ(Tri_TlsTrust(nullptr, nullptr), 0u);
    }
    Tri_TlsVerifyPeer(C.Verify);
    MakePair((Pki().*C.Cert)(), C.HostName);
    const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
    if (!C.Failure) {
        EXPECT_EQ(Out.Client, TriHandshake::Done) << m_Client->FailureText();
        EXPECT_EQ(Out.Server, TriHandshake::Done) << m_Server->FailureText();
        return;
    }
    EXPECT_EQ(Out.Client, TriHandshake::Failed);
    EXPECT_THAT(m_Client->FailureText(), HasSubstr(C.Failure));
    char Buf[4];
    EXPECT_EQ(m_Client->Rx(Buf, sizeof Buf), -1);
    EXPECT_EQ(m_Client->SendData(Buf, sizeof Buf), -1);
    // Once the failed connection is closed the server's handshake fails too, instead of
    // waiting for ever.
    m_Client->Close();
    EXPECT_EQ(QmTest::FinishHandshake(*m_Server), TriHandshake::Failed);
    EXPECT_STRNE(m_Server->FailureText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsVerify,
    ::testing::Values(
        VerifyCase{"TrustedByFile", &CTestPki::Server, "file", true, "localhost", nullptr},
        VerifyCase{"TrustedByDirectoryForAddress", &CTestPki::Server, "dir", true, "127.0.0.1",
                   nullptr},
        VerifyCase{"OtherHostName", &CTestPki::OtherHost, "file", true, "localhost",
                   "TLS handshake: certificate verification failed: hostname mismatch"},
        VerifyCase{"OtherAddress", &CTestPki::OtherHost, "file", true, "127.0.0.1",
                   "TLS handshake: certificate verification failed: IP address mismatch"},
        VerifyCase{"SelfSigned", &CTestPki::SelfSigned, "file", true, "localhost",
                   "TLS handshake: certificate verification failed: self-signed certificate"},
        VerifyCase{"NotInTheSystemStore", &CTestPki::Server, "system", true, "localhost",
                   "TLS handshake: certificate verification failed: unable to get local issuer"},
        VerifyCase{"NoNameToVerify", &CTestPki::Server, "file", true, "",
                   "TLS handshake: no server name to verify the certificate against"},
        VerifyCase{"VerificationOffAcceptsSelfSigned", &CTestPki::SelfSigned, "file", false,
                   "localhost", nullptr},
        VerifyCase{"VerificationOffAcceptsOtherHost", &CTestPki::OtherHost, "file", false,
                   "127.0.0.1", nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TlsStream, TrustFromTheEnvironment)
{
    CScopedEnv File("QUILLMOR_TLS_CA_FILE", Pki().CaFile().c_str());
    CScopedEnv NoVerify("QUILLMOR_TLS_NO_VERIFY", "yes");
    Tri_TlsTrust("/nonexistent/ca.pem", nullptr);
    EXPECT_EQ(Tri_TlsFromEnvironment(), 0u);
    EXPECT_FALSE(Tri_TlsVerifyingPeer());
    Tri_TlsVerifyPeer(true);
    Connect(Pki().Server());

    CScopedEnv Missing("QUILLMOR_TLS_CA_FILE", "/nonexistent/ca.pem");
    CScopedEnv Verify("QUILLMOR_TLS_NO_VERIFY", "0");
    EXPECT_EQ(Tri_TlsFromEnvironment(), TriRc::OpenFail);
    EXPECT_TRUE(Tri_TlsVerifyingPeer());
}

TEST_F(TlsStream, UnreadableTrustTrustsNothing)
{
    EXPECT_EQ(Tri_TlsTrust(nullptr, "/nonexistent/certs"), TriRc::OpenFail);
    EXPECT_EQ(Tri_TlsTrust("/nonexistent/ca.pem", nullptr), TriRc::OpenFail);
    MakePair(Pki().Server());
    const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
    EXPECT_EQ(Out.Client, TriHandshake::Failed);
    EXPECT_THAT(m_Client->FailureText(), HasSubstr("certificate verification failed"));
}

// A record read in part leaves the rest inside the TLS layer: the socket is no longer readable,
// but RxPending says there is more.
TEST_F(TlsStream, BufferedRecordIsReadWithoutTheSocketBeingReadable)
{
    Connect(Pki().Server());
    std::string Sent(1000, '\0');
    for (size_t i = 0; i < Sent.size(); ++i)
        Sent[i] = char('a' + i % 26);
    ASSERT_EQ(m_Server->SendData(Sent.data(), uint32_t(Sent.size())), 1000);

    std::string Got;
    char Buf[64];
    while (Got.empty()) {
        ASSERT_TRUE(QmTest::WaitReady(m_ClientFd, TriIoWait::Read));
        const int32_t N = m_Client->Rx(Buf, 10);
        if (N == CTriSock::RxWouldBlock) continue; // a session ticket came first
        ASSERT_EQ(N, 10);
        Got.append(Buf, 10);
    }
    EXPECT_FALSE(QmTest::Readable(m_ClientFd));
    EXPECT_TRUE(m_Client->RxPending());
    while (m_Client->RxPending()) {
        const int32_t N = m_Client->Rx(Buf, sizeof Buf);
        ASSERT_GT(N, 0);
        Got.append(Buf, size_t(N));
    }
    EXPECT_EQ(Got, Sent);
    EXPECT_EQ(m_Client->Rx(Buf, sizeof Buf), CTriSock::RxWouldBlock);
    EXPECT_EQ(m_Client->Wants(), TriIoWait::Read);
}

// The queue over TLS: a writer whose peer does not read waits for writability, and resumes
// where it stopped once the peer reads.
TEST_F(TlsStream, BlockedWritesWaitForWriteAndResume)
{
    QmTest::ShrinkBuffers(m_Tcp.A());
    QmTest::ShrinkBuffers(m_Tcp.B());
    Connect(Pki().Server());
    std::string Sent(300000, '\0');
    for (size_t i = 0; i < Sent.size(); ++i)
        Sent[i] = char(i * 7 + i / 1000);
    size_t Written = 0;
    int32_t N;
    while ((N = m_Client->SendData(Sent.data() + Written, uint32_t(Sent.size() - Written))) > 0)
        Written += size_t(N);
    ASSERT_EQ(N, 0) << m_Client->FailureText();
    EXPECT_EQ(m_Client->Wants(), TriIoWait::Write);
    EXPECT_LT(Written, Sent.size());

    std::string Got;
    char Buf[16384];
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Got.size() < Sent.size() && std::chrono::steady_clock::now() < End) {
        const int32_t R = m_Server->Rx(Buf, sizeof Buf);
        ASSERT_NE(R, -1) << m_Server->FailureText();
        ASSERT_NE(R, 0);
        if (R > 0) Got.append(Buf, size_t(R));
        if (Written < Sent.size() && QmTest::Writable(m_ClientFd)) {
            N = m_Client->SendData(Sent.data() + Written, uint32_t(Sent.size() - Written));
            ASSERT_GE(N, 0) << m_Client->FailureText();
            Written += size_t(N);
        }
    }
    EXPECT_TRUE(Got == Sent);
}

// The server asks for a key update while the client's way out is full: the client's read must
// answer with a key update of its own and so waits until it can write.
TEST_F(TlsStream, ReadThatMustWriteWaitsForWrite)
{
    QmTest::ShrinkBuffers(m_Tcp.A());
    QmTest::ShrinkBuffers(m_Tcp.B());
    Connect(Pki().Server());
    const std::string Fill(65536, 'f');
    size_t Written = 0;
    int32_t W;
    while ((W = m_Client->SendData(Fill.data(), uint32_t(Fill.size()))) > 0)
        Written += size_t(W);
    ASSERT_EQ(m_Client->Wants(), TriIoWait::Write);
    ASSERT_EQ(SSL_key_update(m_Server->Stream().ssl(), SSL_KEY_UPDATE_REQUESTED), 1);
    ASSERT_EQ(m_Server->SendData("k", 1), 1);

    char Buf[16384];
    int32_t N = CTriSock::RxWouldBlock;
    while (N == CTriSock::RxWouldBlock && m_Client->Wants() != TriIoWait::Write &&
           QmTest::WaitReady(m_ClientFd, TriIoWait::Read))
        N = m_Client->Rx(Buf, sizeof Buf);
    ASSERT_EQ(N, CTriSock::RxWouldBlock) << N;
    EXPECT_EQ(m_Client->Wants(), TriIoWait::Write);

    // Once the server reads, the client's read goes on, and the write it broke off resumes:
    // both directions arrive intact.
    size_t ServerGot = 0;
    bool GotKey = false, Resumed = false;
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!GotKey || !Resumed || ServerGot < Written) && std::chrono::steady_clock::now() < End) {
        const int32_t R = m_Server->Rx(Buf, sizeof Buf);
        ASSERT_TRUE(R > 0 || R == CTriSock::RxWouldBlock) << m_Server->FailureText();
        for (int32_t i = 0; i < R; ++i)
            ASSERT_EQ(Buf[i], 'f');
        if (R > 0) ServerGot += size_t(R);
        if (!GotKey && QmTest::WaitReady(m_ClientFd, m_Client->Wants(), 0)) {
            const int32_t K = m_Client->Rx(Buf, sizeof Buf);
            ASSERT_TRUE(K == 1 || K == CTriSock::RxWouldBlock) << m_Client->FailureText();
            GotKey = K == 1 && Buf[0] == 'k';
        } else if (GotKey && !Resumed && QmTest::Writable(m_ClientFd)) {
            // The broken-off write is repeated as it was.
            W = m_Client->SendData(Fill.data(), uint32_t(Fill.size()));
            ASSERT_GE(W, 0) << m_Client->FailureText();
            Written += size_t(W);
            Resumed = W > 0;
        }
    }
    EXPECT_TRUE(GotKey);
    EXPECT_TRUE(Resumed);
    EXPECT_EQ(ServerGot, Written);
}

struct CloseCase
{
    const char* Name;
    bool TlsClose; // the peer sends a TLS close before closing the socket
};

class TlsClose : public TlsStream, public ::testing::WithParamInterface<CloseCase>
{
};

// With or without a TLS close, the peer's end of the stream reads as an orderly close.
TEST_P(TlsClose, PeerCloseReadsAsZero)
{
    Connect(Pki().Server());
    if (GetParam().TlsClose)
        m_Server->Close();
    else
        ::shutdown(m_ServerFd, SHUT_RDWR);
    char Buf[16];
    int32_t N = CTriSock::RxWouldBlock;
    while (N == CTriSock::RxWouldBlock && QmTest::WaitReady(m_ClientFd, TriIoWait::Read))
        N = m_Client->Rx(Buf, sizeof Buf);
    EXPECT_EQ(N, 0) << m_Client->FailureText();
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsClose,
                         ::testing::Values(CloseCase{"WithTlsClose", true},
                                           CloseCase{"WithoutTlsClose", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Writing to a peer that has gone fails with the reason instead of stopping the process.
TEST_F(TlsStream, WriteToAVanishedPeerFails)
{
    Connect(Pki().Server());
    const linger Abort{1, 0};
    ::setsockopt(m_ServerFd, SOL_SOCKET, SO_LINGER, &Abort, sizeof Abort);
    m_Server.reset();
    char Block[4096] = {};
    int32_t N = 0;
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (N >= 0 && std::chrono::steady_clock::now() < End)
        N = m_Client->SendData(Block, sizeof Block);
    EXPECT_EQ(N, -1);
    EXPECT_THAT(m_Client->FailureText(), ::testing::StartsWith("TLS write: "));
    m_Client->Close();
    m_Client->Close();
    EXPECT_EQ(m_Client->GetHandle(), ACE_INVALID_HANDLE);
    EXPECT_EQ(m_Client->Rx(Block, 1), -1);
}

// Streams without a context of their own take the task's, which Tri_Ssl configures.
TEST_F(TlsStream, ServerStreamsUseTheCertificateOfTriSsl)
{
    ASSERT_EQ(Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false),
              0u);
    EXPECT_EQ(Tri_Ssl(Pki().Server().Cert.c_str(), Pki().Server().Key.c_str()), 0u);
    m_ClientFd = m_Tcp.A();
    m_Client.reset(new CTriSockSsl(m_Tcp.TakeA(), CTriSockSsl::RoleClient));
    m_Client->SetPeerHostName("127.0.0.1");
    m_Server.reset(new CTriSockSsl(m_Tcp.TakeB(), CTriSockSsl::RoleServer));
    const HandshakeOutcome Out = DriveHandshakes(*m_Client, *m_Server);
    EXPECT_EQ(Out.Client, TriHandshake::Done) << m_Client->FailureText();
    EXPECT_EQ(Out.Server, TriHandshake::Done) << m_Server->FailureText();
    m_Client.reset();
    m_Server.reset();
    EXPECT_EQ(Tri_Stop(), 0u);
}

struct VersionCase
{
    const char* Name;
    bool OldClient; // else the old peer is the server
    const char* Failure;
};

class TlsVersion : public TlsStream, public ::testing::WithParamInterface<VersionCase>
{
};

// A peer that offers nothing newer than TLS 1.1 is refused in both roles.
TEST_P(TlsVersion, PeersBelowTls12AreRefused)
{
    const VersionCase& C = GetParam();
    auto OldCtx =
        TlsContext(C.OldClient ? "" : Pki().Server().Cert, C.OldClient ? "" : Pki().Server().Key);
    SSL_CTX_set_security_level(OldCtx->context(), 0);
    SSL_CTX_set_min_proto_version(OldCtx->context(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(OldCtx->context(), TLS1_1_VERSION);
    m_ServerCtx = TlsContext(Pki().Server().Cert, Pki().Server().Key);
    ACE_SSL_Context* ClientCtx = C.OldClient ? OldCtx.get() : m_ClientCtx.get();
    ACE_SSL_Context* ServerCtx = C.OldClient ? m_ServerCtx.get() : OldCtx.get();
    Tri_TlsVerifyPeer(false);
    CTriSockSsl Client(m_Tcp.TakeA(), CTriSockSsl::RoleClient, ClientCtx);
    CTriSockSsl Server(m_Tcp.TakeB(), CTriSockSsl::RoleServer, ServerCtx);
    // The old side must be allowed to speak its versions for the refusal to be ours.
    CTriSockSsl& Old = C.OldClient ? Client : Server;
    SSL_set_min_proto_version(Old.Stream().ssl(), TLS1_VERSION);
    SSL_set_max_proto_version(Old.Stream().ssl(), TLS1_1_VERSION);
    SSL_set_security_level(Old.Stream().ssl(), 0);
    CTriSockSsl& Ours = C.OldClient ? Server : Client;
    const HandshakeOutcome Out = DriveHandshakes(Client, Server);
    TriHandshake OursState = C.OldClient ? Out.Server : Out.Client;
    if (OursState == TriHandshake::InProgress) OursState = QmTest::FinishHandshake(Ours);
    EXPECT_EQ(OursState, TriHandshake::Failed);
    EXPECT_THAT(Ours.FailureText(), HasSubstr(C.Failure));
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsVersion,
                         ::testing::Values(VersionCase{"OldClient", true, "unsupported protocol"},
                                           VersionCase{"OldServer", false,
                                                       "alert protocol version"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
