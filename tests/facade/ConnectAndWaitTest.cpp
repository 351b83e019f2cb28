// The blocking connect of the public clients against the server kit on a loopback address of the
// test's own: success, refusals, failures and time-outs, each raised with its code and reason.
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "facade/BareClient.h"
#include "serverkit/CKitServer.h"
#include "support/FacadeRaised.h"
#include "support/Loopback.h"
#include "support/TestCertificates.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace QmTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Connects a BareClient to a CKitServer in the same process and checks how the blocking call ends
// and what the client's event handlers see. SetUp starts a plain TCP server and keeps its address
// in m_Address; a test makes its client with NewClient, and the TLS cases first add a second
// server on that address with ServeTls. The client is given a host, module and transport but no
// port, so the servers must listen on these fixed numbers, which also appear in the expected
// messages.
constexpr uint16_t SystemPort = 50204;
constexpr uint16_t SystemSslPort = 50104;

class ConnectAndWaitTest : public TransportTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as the servers made below are given its log sink.
        TransportTest::SetUp();
        m_ConfigP = TestConfig(2000, 2000);
        m_Kit = std::make_unique<CKitServer>(TestKitProtocol(m_ConfigP),
                                             TQmfRef<CQmfLogSink>(m_LogP.Get()));
        // With the port fixed, the address is what can vary. The lambda reports whether the server
        // could listen on the address it was offered, and an empty result means there is none to
        // test with.
        m_Address = ServeOnOwnLoopback([&](const std::string& A) {
            return m_Kit->Serve(SystemPort, TriServer_Tcp, nullptr, A.c_str()) == 0;
        });
        ASSERT_FALSE(m_Address.empty());
    }
    void TearDown() override
    {
        m_TlsKit.reset();
        m_Kit.reset();
        // The trust setting belongs to the process and not to a server object, so it is cleared by
        // hand, or the test CA would carry over into later tests.
        Tri_TlsTrust(nullptr, nullptr);
        TransportTest::TearDown();
    }

    // Without a ConfigP the client uses the same configuration as the server.
    std::unique_ptr<BareClient> NewClient(const std::string& Host,
                                          const TriConfig* ConfigP = nullptr,
                                          TransportType Transport = TransportType::Tcp)
    {
        return std::make_unique<BareClient>(ConfigP ? ConfigP : m_ConfigP, Host, "ops", "secret",
                                            ModuleType::System, Transport);
    }
    // The TLS port of the same address, presenting Cert; the test CA is trusted.
    void ServeTls(const CTestPki::Pair& Cert)
    {
        // Certificate and trust are both set before the server starts and before the client
        // connects.
        ASSERT_EQ(Tri_Ssl(Cert.Cert.c_str(), Cert.Key.c_str()), 0u);
        ASSERT_EQ(Tri_TlsTrust(CTestPki::Shared().CaFile().c_str(), nullptr), 0u);
        m_TlsKit = std::make_unique<CKitServer>(TestKitProtocol(m_ConfigP),
                                                TQmfRef<CQmfLogSink>(m_LogP.Get()));
        ASSERT_EQ(m_TlsKit->Serve(SystemSslPort, TriServer_Ssl, nullptr, m_Address.c_str()), 0u);
    }

    const TriConfig* m_ConfigP = nullptr;
    std::unique_ptr<CKitServer> m_Kit;
    std::unique_ptr<CKitServer> m_TlsKit;
    std::string m_Address;
};

TEST_F(ConnectAndWaitTest, ReturnsConnectedAndLeavesTheEventsToTheirSubscribers)
{
    auto ClientP = NewClient(m_Address);
    // Atomic because the handler runs on the transport thread while the test reads the count on
    // its own.
    std::atomic<int> Connects{0};
    ClientP->ConnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<EventArgs>&) { Connects++; });
    ClientP->ConnectAndWait(10000);
    EXPECT_EQ(m_Kit->Logins(), 1u);
    EXPECT_EQ(Connects.load(), 1);
    // Connected: a second connect is refused at once, with the code of that state.
    EXPECT_EQ(FailCodeOf([&] { ClientP->ConnectAndWait(10000); }), 0x4110020a);
    ClientP->Disconnect();
}

TEST_F(ConnectAndWaitTest, ARefusedLoginRaisesItsCode)
{
    // Only one login is refused, so the same client's second attempt below succeeds. This also
    // shows that a client can be used again after a refusal.
    m_Kit->RefuseLogins(TriRc::BadAccount, 1);
    auto ClientP = NewClient(m_Address);
    const auto E = Raised<GeneralException>([&] { ClientP->ConnectAndWait(10000); });
    EXPECT_EQ(E.FailCode(), int64_t{TriRc::BadAccount});
    // The next attempt is let in.
    ClientP->ConnectAndWait(10000);
}

// Each failure says why, in the exception's reason and message, after the server's host and port.
TEST_F(ConnectAndWaitTest, FailuresCarryTheirReason)
{
    struct Case
    {
        const char* Name;
        std::function<std::string()> Setup; // the host to connect to
        TransportType Transport;
        uint32_t Code;
        std::vector<std::string> Parts; // "@" stands for the host
    };
    const std::vector<Case> Cases{
        {"RefusedHost",
         [] { return RandomLoopback(); },
         TransportType::Tcp,
         TriRc::TransportFailure,
         {"@:50204: ", "Connection refused"}},
        {"UnresolvableHost",
         [] { return std::string("no-such-host.invalid"); },
         TransportType::Tcp,
         TriRc::TransportFailure,
         {"@:50204: ", "cannot resolve host 'no-such-host.invalid'"}},
        {"RefusedLogin",
         [&] {
             m_Kit->RefuseLogins(TriRc::BadAccount, 1);
             return m_Address;
         },
         TransportType::Tcp,
         TriRc::BadAccount,
         {"@:50204: login refused by the server"}},
        {"UnknownCa",
         [&] {
             // The trusted CA did not issue this certificate, so verification fails before any
             // host name matters.
             ServeTls(CTestPki::Shared().SelfSigned());
             return m_Address;
         },
         TransportType::Ssl,
         TriRc::SecureChannelFailure,
         {"@:50104: ", "certificate verification failed: ", "certificate subject 'CN=localhost'"}},
        {"WrongHostName",
         [&] {
             // This one passes the CA check, but it does not name the loopback address that the
             // client connects to.
             ServeTls(CTestPki::Shared().Server());
             return m_Address;
         },
         TransportType::Ssl,
         TriRc::SecureChannelFailure,
         {"@:50104: ", "mismatch (expected '@')", "certificate subject '"}},
    };
    for (const Case& C : Cases) {
        // Setup runs here and not when the table is built, because it arms a refusal or starts a
        // TLS server meant for this case alone.
        const std::string Host = C.Setup();
        auto ClientP = NewClient(Host, nullptr, C.Transport);
        std::string Reason;
        ClientP->ConnectFailEvent.Add(
            [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& Args) {
                Reason = Args->Reason();
            });
        const auto E = Raised<GeneralException>([&] { ClientP->ConnectAndWait(10000); });
        EXPECT_EQ(E.FailCode(), int64_t{C.Code}) << C.Name;
        // The fail event and the exception must give the same reason, so the handler has to have
        // run before ConnectAndWait raises.
        EXPECT_EQ(E.Reason(), Reason) << C.Name;
        for (std::string Part : C.Parts) {
            for (size_t At; (At = Part.find('@')) != std::string::npos;)
                Part.replace(At, 1, Host);
            EXPECT_NE(E.Reason().find(Part), std::string::npos) << C.Name << ": " << E.Reason();
        }
        EXPECT_NE(std::string(E.what()).find(E.Reason()), std::string::npos) << C.Name;
        // Frees the TLS port, as both TLS cases serve on the same address and port.
        m_TlsKit.reset();
    }
}

TEST_F(ConnectAndWaitTest, NoOutcomeInTimeRaisesConnectionTimeoutAndTheAttemptGoesOn)
{
    // A listener that takes the connection but never answers the login.
    int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(Fd, 0);
    // Nothing calls accept: the kernel completes connections to a listening socket by itself, so
    // the client gets through and then waits for a login answer that never comes.
    const std::string Address = ServeOnOwnLoopback([&](const std::string& A) {
        sockaddr_in Sin{};
        Sin.sin_family = AF_INET;
        Sin.sin_port = htons(SystemPort);
        ::inet_pton(AF_INET, A.c_str(), &Sin.sin_addr);
        return ::bind(Fd, reinterpret_cast<sockaddr*>(&Sin), sizeof Sin) == 0 &&
               ::listen(Fd, 4) == 0;
    });
    ASSERT_FALSE(Address.empty());
    // The client's own limits are 60000 ms, far beyond the 200 ms wait, so the wait is what runs
    // out.
    auto ClientP = NewClient(Address, TestConfig(60000, 60000));
    std::atomic<int> Fails{0};
    ClientP->ConnectFailEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>&) { Fails++; });
    const auto E = Raised<GeneralException>([&] { ClientP->ConnectAndWait(200); });
    EXPECT_EQ(E.FailCode(), int64_t{TriRc::ConnectionTimeout});
    EXPECT_EQ(E.Reason(), "no connection to " + Address + ":50204 within 200 ms");
    EXPECT_NE(std::string(E.what()).find(E.Reason()), std::string::npos) << E.what();
    // Still connecting.
    EXPECT_EQ(FailCodeOf([&] { ClientP->Connect(); }), int64_t{TriRc::BusyConnecting});
    // Running out of time ends the wait and not the attempt, so no fail event has been raised.
    EXPECT_EQ(Fails.load(), 0);
    // The client goes before the listener closes, and while Fails still exists: its handler refers
    // to that counter, which was declared later and would be destroyed first at the end of the
    // scope.
    ClientP.reset();
    ::close(Fd);
}

TEST_F(ConnectAndWaitTest, ArgumentsStateAndThreadAreChecked)
{
    auto ClientP = NewClient(m_Address);
    for (int32_t Bad : {0, -1})
        EXPECT_EQ(
            Raised<ArgumentOutOfRangeException>([&] { ClientP->ConnectAndWait(Bad); }).ParamName(),
            "timeoutMs");
    // Inside a handler, on the transport thread, waiting would never end.
    std::atomic<int64_t> Code{-1};
    ClientP->ConnectEvent.Add([&](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
        // FailCodeOf catches the exception, so none leaves the handler and the outer connect can
        // still complete.
        Code = FailCodeOf([&] { ClientP->ConnectAndWait(1000); });
    });
    ClientP->ConnectAndWait(10000);
    // The -1 means that the handler has not stored a code yet. The wait is needed because the
    // store happens on the transport thread.
    EXPECT_TRUE(::WaitFor([&] { return Code.load() != -1; }));
    EXPECT_EQ(Code.load(), int64_t{TriRc::Deadlock});
    ClientP->Dispose();
    EXPECT_THROW(ClientP->ConnectAndWait(1000), ObjectDisposedException);
}

} // namespace
