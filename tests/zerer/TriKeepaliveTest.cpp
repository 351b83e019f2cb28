// Half-open connections: a peer that stops answering without closing ends the stream as a
// failure within the keepalive settings in force, idle or with data in flight.
#include "ZerER/TriKeepalive.h"
#include "ZerER/CTriConnector.h"
#include "ZerER/CTriSockTcp.h"
#include "support/ActorTestSupport.h"
#include "support/TcpPair.h"
#include "support/VanishingPeer.h"
#include "support/WaitFor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <unistd.h>

namespace {

// Connects to a peer, makes it vanish without closing, and waits for the stream to report the
// failure by itself. The parameter picks the mechanism under test: unanswered keepalive probes on
// an idle connection, or the timeout for unacknowledged data. The keepalive settings are shared by
// the whole process, so they are shortened before the connection is created and restored by the
// fixture.
struct HalfOpenCase
{
    const char* Name;
    bool DataInFlight;
};

void PrintTo(const HalfOpenCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class TriKeepaliveHalfOpen : public ::testing::TestWithParam<HalfOpenCase>
{
protected:
    // Runs even after a failed ASSERT or a skip, so the short timeouts cannot leak into later
    // tests.
    void TearDown() override { Tri_SetKeepalive(TriKeepaliveDefaults); }
    AceScope m_Ace;
};

TEST_P(TriKeepaliveHalfOpen, VanishedPeerFailsTheStream)
{
    QmTest::CVanishingPeer Peer;
    if (!Peer.SkipReason().empty()) GTEST_SKIP() << Peer.SkipReason();
    uint16_t Port = 0;
    const int Listener = Peer.Listen(&Port);
    ASSERT_GE(Listener, 0);

    // A dead peer is noticed after about 1 s idle plus 2 probes a second apart; unacknowledged
    // data after 3 s. The defaults would take a minute.
    Tri_SetKeepalive({1, 1, 2, 3000});
    CTriSock* StreamP = nullptr;
    CTriConnector* ConnP = nullptr;
    ASSERT_EQ(
        CTriConnector::Create(TriConnectUri(Peer.PeerAddress().c_str(), Port, TriTransport_Tcp),
                              &StreamP, &ConnP),
        0u);
    std::unique_ptr<CTriSock> Stream(StreamP);
    // Declared after the stream, so the connector is destroyed first.
    std::unique_ptr<CTriConnector> Conn(ConnP);
    ASSERT_TRUE(Conn->Connect());
    ASSERT_TRUE(WaitFor([&] { return Conn->Complete(); })) << Conn->FailureText();
    const int Accepted = ::accept(Listener, nullptr, nullptr);
    ASSERT_GE(Accepted, 0);
    // The exchange proves that the connection works and leaves nothing unread, so the idle case
    // really starts idle.
    ASSERT_EQ(Stream->SendData("ok", 2), 2);
    ASSERT_EQ(QmTest::ReadExactly(Accepted, 2).size(), 2u);

    ASSERT_TRUE(Peer.Vanish()) << Peer.SkipReason();
    if (GetParam().DataInFlight) {
        // Sending succeeds because the kernel only queues the bytes; it says nothing about
        // delivery.
        ASSERT_EQ(Stream->SendData("lost", 4), 4);
    }

    const auto Start = std::chrono::steady_clock::now();
    int32_t Result = CTriSock::RxWouldBlock;
    const bool Failed = WaitFor(
        [&] {
            char Buf[16];
            // Reads only when the socket is readable, which a socket error also causes. Until then
            // Result keeps its would-block value and the wait goes on.
            if (QmTest::Readable(Stream->GetHandle())) Result = Stream->Rx(Buf, sizeof Buf);
            return Result != CTriSock::RxWouldBlock;
        },
        std::chrono::seconds(20));
    const auto Took = std::chrono::steady_clock::now() - Start;
    ASSERT_TRUE(Failed) << "the stream did not notice the vanished peer";
    EXPECT_EQ(Result, -1);
    EXPECT_STREQ(Stream->FailureText(), "recv: Connection timed out");
    // Well above the 3 seconds configured, yet below the minute the defaults would take, so
    // ignored settings are caught.
    EXPECT_LT(Took, std::chrono::seconds(15));
    ::close(Accepted);
    ::close(Listener);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriKeepaliveHalfOpen,
                         ::testing::Values(HalfOpenCase{"Idle", false},
                                           HalfOpenCase{"DataInFlight", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
