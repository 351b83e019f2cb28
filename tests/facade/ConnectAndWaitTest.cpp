// The blocking connect of the public clients against the server kit on a loopback address of the
// test's own: success, refusals, failures and time-outs, each raised with its code and reason.
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/BareClient.h"
#include "serverkit/CKitServer.h"
#include "support/FacadeRaised.h"
#include "support/Loopback.h"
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

constexpr uint16_t SystemTcpPort = 50204;

class ConnectAndWaitTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        m_ConfigP = TestConfig(2000, 2000);
        m_Kit = std::make_unique<CKitServer>(TestKitProtocol(m_ConfigP),
                                             TQmfRef<CQmfLogSink>(m_LogP.Get()));
        m_Address = ServeOnOwnLoopback([&](const std::string& A) {
            return m_Kit->Serve(SystemTcpPort, TriServer_Tcp, nullptr, A.c_str()) == 0;
        });
        ASSERT_FALSE(m_Address.empty());
    }
    void TearDown() override
    {
        m_Kit.reset();
        TransportTest::TearDown();
    }

    std::unique_ptr<BareClient> NewClient(const std::string& Host,
                                          const TriConfig* ConfigP = nullptr)
    {
        return std::make_unique<BareClient>(ConfigP ? ConfigP : m_ConfigP, Host, "ops", "secret",
                                            ModuleType::System, TransportType::Tcp);
    }

    const TriConfig* m_ConfigP = nullptr;
    std::unique_ptr<CKitServer> m_Kit;
    std::string m_Address;
};

TEST_F(ConnectAndWaitTest, ReturnsConnectedAndLeavesTheEventsToTheirSubscribers)
{
    auto ClientP = NewClient(m_Address);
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
    m_Kit->RefuseLogins(TriRc::BadAccount, 1);
    auto ClientP = NewClient(m_Address);
    const auto E = Raised<GeneralException>([&] { ClientP->ConnectAndWait(10000); });
    EXPECT_EQ(E.FailCode(), int64_t{TriRc::BadAccount});
    // The next attempt is let in.
    ClientP->ConnectAndWait(10000);
}

TEST_F(ConnectAndWaitTest, NoOutcomeInTimeRaisesConnectionTimeoutAndTheAttemptGoesOn)
{
    // A listener that takes the connection but never answers the login.
    int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(Fd, 0);
    const std::string Address = ServeOnOwnLoopback([&](const std::string& A) {
        sockaddr_in Sin{};
        Sin.sin_family = AF_INET;
        Sin.sin_port = htons(SystemTcpPort);
        ::inet_pton(AF_INET, A.c_str(), &Sin.sin_addr);
        return ::bind(Fd, reinterpret_cast<sockaddr*>(&Sin), sizeof Sin) == 0 &&
               ::listen(Fd, 4) == 0;
    });
    ASSERT_FALSE(Address.empty());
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
    EXPECT_EQ(Fails.load(), 0);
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
        Code = FailCodeOf([&] { ClientP->ConnectAndWait(1000); });
    });
    ClientP->ConnectAndWait(10000);
    EXPECT_TRUE(::WaitFor([&] { return Code.load() != -1; }));
    EXPECT_EQ(Code.load(), int64_t{TriRc::Deadlock});
    ClientP->Dispose();
    EXPECT_THROW(ClientP->ConnectAndWait(1000), ObjectDisposedException);
}

} // namespace
