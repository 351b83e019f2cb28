// Client connects: the stream and connector for a transport, non-blocking connects to
// listening, saturated, closed and unresolvable destinations, and the options of the connected
// socket.
#include "ZerER/CTriConnector.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriSockMem.h"
#include "ZerER/CTriSockSsl.h"
#include "ZerER/CTriSockTcp.h"
#include "ZerER/TriKeepalive.h"
#include "support/ActorTestSupport.h"
#include "support/TcpPair.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Gives -1 when the option can't be read, so a bad descriptor fails a comparison with an expected
// positive value instead of passing on leftover data.
int IntOpt(int Fd, int Level, int Name)
{
    int Value = -1;
    socklen_t Len = sizeof Value;
    return ::getsockopt(Fd, Level, Name, &Value, &Len) == 0 ? Value : -1;
}

// Owns what Create handed out. Members are destroyed in reverse order, so the connector, which
// keeps a pointer to the stream, goes before the stream does.
struct Made
{
    std::unique_ptr<CTriSock> Stream;
    std::unique_ptr<CTriConnector> Connector;
    uint32_t Result;
};

Made Create(const char* HostP, uint16_t Port, TriTransportType Type)
{
    // Both pointers start as a non-null value that is no real object: a null afterwards proves
    // that Create cleared them itself on failure.
    CTriSock* StreamP = reinterpret_cast<CTriSock*>(1);
    CTriConnector* ConnP = reinterpret_cast<CTriConnector*>(1);
    const uint32_t Rc = CTriConnector::Create(TriConnectUri(HostP, Port, Type), &StreamP, &ConnP);
    return {std::unique_ptr<CTriSock>(StreamP), std::unique_ptr<CTriConnector>(ConnP), Rc};
}

class TriConnect : public ::testing::Test
{
protected:
    // The keepalive settings outlive a single test, so they go back to the defaults here;
    // otherwise the values one test sets would reach the sockets of the next.
    void TearDown() override { Tri_SetKeepalive(TriKeepaliveDefaults); }
    AceScope m_Ace;
};

TEST_F(TriConnect, StreamAndConnectorFollowTheTransport)
{
    const struct
    {
        uint32_t Transport;
        uint32_t Result;
    } Cases[] = {{TriTransport_Tcp, 0},
                 {TriTransport_Ssl, 0},
                 {TriTransport_Mem, TriRc::UnknownTransport},
                 {0, TriRc::UnknownTransport},
                 {4, TriRc::UnknownTransport},
                 {0xFFFFFFFF, TriRc::UnknownTransport}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Transport);
        Made M = Create("localhost", 50101, TriTransportType(C.Transport));
        EXPECT_EQ(M.Result, C.Result);
        if (C.Result != 0) {
            EXPECT_EQ(M.Stream, nullptr);
            EXPECT_EQ(M.Connector, nullptr);
            // If Create had left the start value 1 in place, the unique_ptr would delete an
            // address that is no object. Letting go first keeps a failed expectation from becoming
            // a crash; on null it does nothing.
            M.Stream.release();
            M.Connector.release();
            continue;
        }
        ASSERT_NE(M.Stream, nullptr);
        ASSERT_NE(M.Connector, nullptr);
        EXPECT_EQ(M.Stream->ConType(), C.Transport);
        EXPECT_EQ(M.Connector->StreamP(), M.Stream.get());
        EXPECT_FALSE(M.Connector->Complete()) << "not started yet";
        // The TLS stream has the host name as given, not its address, before any connect is
        // started.
        if (C.Transport == TriTransport_Ssl) {
            EXPECT_STREQ(static_cast<CTriSockSsl*>(M.Stream.get())->PeerHostNameP(), "localhost");
        }
    }
}

// The connection completes while the caller polls; the connected socket is non-blocking, sends
// without delay and probes an idle peer with the keepalive settings in force.
TEST_F(TriConnect, ConnectsToAListeningPortAndSetsUpTheSocket)
{
    // Four different numbers, so a setting written to the wrong option shows up below: idle 7 s,
    // interval 3 s, 4 probes, and 5000 ms of user timeout. They are set before the connector is
    // made.
    Tri_SetKeepalive({7, 3, 4, 5000});
    uint16_t Port = 0;
    const int Listener = QmTest::ListenLoopback(&Port);
    ASSERT_GE(Listener, 0);
    Made M = Create("127.0.0.1", Port, TriTransport_Tcp);
    ASSERT_EQ(M.Result, 0u);
    // True means only that the connect is started or done; Complete has to be polled until it
    // reports the connection.
    ASSERT_TRUE(M.Connector->Connect());
    ASSERT_TRUE(WaitFor([&] { return M.Connector->Complete(); })) << M.Connector->FailureText();
    EXPECT_FALSE(M.Connector->Failed());

    const int Fd = M.Stream->GetHandle();
    ASSERT_GE(Fd, 0);
    EXPECT_TRUE(::fcntl(Fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(IntOpt(Fd, IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(IntOpt(Fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(IntOpt(Fd, IPPROTO_TCP, TCP_KEEPIDLE), 7);
    EXPECT_EQ(IntOpt(Fd, IPPROTO_TCP, TCP_KEEPINTVL), 3);
    EXPECT_EQ(IntOpt(Fd, IPPROTO_TCP, TCP_KEEPCNT), 4);
    EXPECT_EQ(IntOpt(Fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 5000);

    // The kernel finishes the handshake from the listen queue, so the connect could complete
    // before this accept, which finds the connection already waiting.
    const int Peer = ::accept(Listener, nullptr, nullptr);
    ASSERT_GE(Peer, 0);
    EXPECT_EQ(M.Stream->SendData("hi", 2), 2);
    EXPECT_EQ(QmTest::ReadExactly(Peer, 2), (std::vector<uint8_t>{'h', 'i'}));
    char Name[64];
    M.Stream->GetPeerName(Name, sizeof Name);
    EXPECT_EQ(std::string(Name), "127.0.0.1:" + std::to_string(Port));
    ::close(Peer);
    ::close(Listener);
}

// A listener whose queue is full drops the connection request: the connect stays under way,
// each poll returns at once without giving up the socket, and it completes once the listener
// makes room.
TEST_F(TriConnect, ConnectStillUnderWayIsPolledWithoutLosingIt)
{
    uint16_t Port = 0;
    const int Listener = QmTest::ListenLoopback(&Port);
    ASSERT_GE(Listener, 0);
    // A second listen on the same socket changes its backlog. With 0, Linux still queues one
    // finished connection, so the four connects below are more than enough to fill it.
    ASSERT_EQ(::listen(Listener, 0), 0);
    std::vector<int> Queued;
    for (int i = 0; i < 4; ++i)
        Queued.push_back(QmTest::StartConnectLoopback(Port));
    Made M = Create("127.0.0.1", Port, TriTransport_Tcp);
    ASSERT_TRUE(M.Connector->Connect());
    const int Handle = M.Stream->GetHandle();
    // The polls follow each other without a pause. An unchanged handle shows that none of them
    // closed the socket or started over with a new one.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(M.Connector->Complete());
        EXPECT_EQ(M.Stream->GetHandle(), Handle);
    }
    EXPECT_FALSE(M.Connector->Failed()) << M.Connector->FailureText();

    std::vector<int> Accepted;
    // Each round takes at most one connection off the queue. The dropped request gets in only when
    // the kernel sends it again on its own timer, so accepting and polling must go on together for
    // a while.
    const bool Done = WaitFor([&] {
        const int Fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (Fd >= 0) Accepted.push_back(Fd);
        return M.Connector->Complete();
    });
    EXPECT_TRUE(Done) << M.Connector->FailureText();
    for (int Fd : Queued)
        ::close(Fd);
    for (int Fd : Accepted)
        ::close(Fd);
    ::close(Listener);
}

TEST_F(TriConnect, ConnectToAClosedPortFails)
{
    // Opening a listener and closing it at once yields a port number on which nothing listens any
    // more, so the loopback refuses the connect.
    uint16_t Port = 0;
    ::close(QmTest::ListenLoopback(&Port));
    for (TriTransportType Type : {TriTransport_Tcp, TriTransport_Ssl}) {
        SCOPED_TRACE(Type);
        Made M = Create("127.0.0.1", Port, Type);
        // The result is left unchecked because a refusal may be known at once or only at a later
        // poll. The wait therefore ends on either outcome, and the checks after it tell which one
        // it was.
        M.Connector->Connect();
        EXPECT_TRUE(WaitFor([&] { return M.Connector->Complete() || M.Connector->Failed(); }));
        EXPECT_TRUE(M.Connector->Failed());
        EXPECT_FALSE(M.Connector->Complete());
        EXPECT_STREQ(M.Connector->FailureText(), "connect: Connection refused");
        EXPECT_EQ(M.Stream->GetHandle(), ACE_INVALID_HANDLE);
    }
}

TEST_F(TriConnect, SharedMemoryConnectToAClosedPortFails)
{
    uint16_t Port = 0;
    ::close(QmTest::ListenLoopback(&Port));
    // Declared before the connector that points to it, so it is destroyed after it.
    CTriSockMem Sock;
    CTriConnectorMem Conn(&Sock, ACE_MEM_Addr(Port));
    // Here the refusal comes back from Connect itself, with no polling in between.
    EXPECT_FALSE(Conn.Connect());
    EXPECT_TRUE(Conn.Failed());
    EXPECT_FALSE(Conn.Complete());
    EXPECT_STREQ(Conn.FailureText(), "shared-memory connect: Connection refused");
}

// An unresolved host must not turn into a connect to this machine.
TEST_F(TriConnect, UnresolvableHostFailsWithoutConnecting)
{
    for (TriTransportType Type : {TriTransport_Tcp, TriTransport_Ssl}) {
        SCOPED_TRACE(Type);
        // The top-level domain .invalid is reserved and never resolves. Create still succeeds for
        // such a name; the failure is reported by Connect, and the stream never gets a handle.
        Made M = Create("no-such-host.invalid", 50101, Type);
        ASSERT_EQ(M.Result, 0u);
        EXPECT_FALSE(M.Connector->Connect());
        EXPECT_TRUE(M.Connector->Failed());
        EXPECT_FALSE(M.Connector->Complete());
        EXPECT_STREQ(M.Connector->FailureText(), "cannot resolve host 'no-such-host.invalid'");
        EXPECT_EQ(M.Stream->GetHandle(), ACE_INVALID_HANDLE);
    }
}

TEST(TriConnectUri, HostIsCutToItsFieldAndCopiesKeepAllThree)
{
    const std::string Long(200, 'h');
    TriConnectUri Uri(Long.c_str(), 50201, TriTransport_Ssl);
    // The last byte of the field is kept for the terminator, so HostSize - 1 of the 200 characters
    // remain.
    EXPECT_EQ(std::string(Uri.HostP()), Long.substr(0, TriConnectUri::HostSize - 1));
    const TriConnectUri Copy = Uri;
    EXPECT_STREQ(Copy.HostP(), Uri.HostP());
    EXPECT_EQ(Copy.Port, 50201);
    EXPECT_EQ(Copy.Transport, TriTransport_Ssl);
    // A null host becomes an empty string. The copy still starts with 'h' afterwards, so it holds
    // its own characters and not a pointer into the original.
    Uri.SetHost(nullptr);
    EXPECT_STREQ(Uri.HostP(), "");
    EXPECT_EQ(Copy.Host[0], 'h');
}

// The constructor alone settles the peer name, without a connect. A null or empty name falls back
// to the address in text form, so there is always something to verify the certificate against.
TEST_F(TriConnect, TlsConnectorVerifiesTheNameOrTheAddress)
{
    const struct
    {
        const char* Given;
        const char* Expected;
    } Cases[] = {{"server.example", "server.example"}, {nullptr, "127.0.0.1"}, {"", "127.0.0.1"}};
    for (const auto& C : Cases) {
        CTriSockSsl Sock;
        ACE_INET_Addr Addr(uint16_t(50102), "127.0.0.1");
        CTriConnectorSsl Conn(&Sock, Addr, C.Given);
        EXPECT_STREQ(Sock.PeerHostNameP(), C.Expected);
    }
}

} // namespace
