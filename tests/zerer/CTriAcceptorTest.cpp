// Acceptors on the transport task: accepted TCP, TLS and shared-memory streams handed to the
// sink with their log line, busy ports, closing, and the private home of shared-memory files.
#include "ZerER/CTriAcceptor.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriConnector.h"
#include "ZerER/CTriLogBase.h"
#include "ZerER/CTriSockMem.h"
#include "ZerER/CTriSockSsl.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "support/ActorTestSupport.h"
#include "support/CScopedEnv.h"
#include "support/TcpPair.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TlsDrive.h"
#include "support/WaitFor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Keeps what the acceptor hands on and what it logs.
class CTestSink : public CTriAcceptSink, public CTriLogBase
{
public:
    // Takes ownership of the stream, which then lives as long as the sink. The lock is needed
    // because acceptors call this on the task thread while the test thread reads.
    void _Accepted(CTriSock* StreamP) override
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Streams.emplace_back(StreamP);
    }
    // The sink is its own log, so the acceptor's lines end up in m_Lines.
    CTriLogBase* AcceptLogP() override { return this; }
    // Formats before taking the lock and puts the level in front, so level 'i' gives "i MEM
    // connection accepted". Text beyond 255 characters is cut off.
    void LogEventV(char Level, const char* FmtP, va_list Args) override
    {
        char Text[256];
        std::vsnprintf(Text, sizeof Text, FmtP, Args);
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Lines.push_back(std::string(1, Level) + " " + Text);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Streams.size();
    }
    // The sink keeps ownership. The pointer stays good when more streams arrive, because the
    // vector moves only its unique_ptrs; an index out of range throws.
    CTriSock* Stream(size_t i)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Streams.at(i).get();
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Lines;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<CTriSock>> m_Streams;
    std::vector<std::string> m_Lines;
};

enum class Kind
{
    Tcp,
    Ssl,
    Mem,
};

// The result becomes part of a test's name, so it must be unique for each kind and made of letters
// and digits.
std::string KindName(Kind K)
{
    return K == Kind::Tcp ? "Tcp" : K == Kind::Ssl ? "Ssl" : "Mem";
}

class TriAccept : public ::testing::TestWithParam<Kind>
{
protected:
    // Starts the task that RunOn needs, then sets the server's certificate and key and the
    // authority that clients verify it against.
    void SetUp() override
    {
        ASSERT_EQ(
            Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false), 0u);
        Tri_Ssl(CTestPki::Shared().Server().Cert.c_str(), CTestPki::Shared().Server().Key.c_str());
        Tri_TlsTrust(CTestPki::Shared().CaFile().c_str(), nullptr);
    }
    // Acceptors are deleted on the task thread, so this must come before Tri_Stop. It also removes
    // them before m_Sink, to which they were given a pointer.
    void TearDown() override
    {
        for (CTriAcceptor*& AccP : m_Acceptors)
            Destroy(AccP);
        EXPECT_EQ(Tri_Stop(), 0u);
        Tri_TlsTrust(nullptr, nullptr);
    }

    // Made on the task thread, as a port service makes it.
    CTriAcceptor* Make(Kind K, uint16_t Port, uint32_t* ResultP)
    {
        CTriAcceptor* AccP = nullptr;
        // The lambda writes to locals by reference, and AccP is read straight afterwards, so this
        // depends on RunOn returning only once the lambda has run.
        RunOn(*Tri_TaskP(), [&] {
            if (K == Kind::Tcp) AccP = new CTriAcceptorTcp(Port, &m_Sink, ResultP, "127.0.0.1");
            if (K == Kind::Ssl) AccP = new CTriAcceptorSsl(Port, &m_Sink, ResultP, "127.0.0.1");
            if (K == Kind::Mem) AccP = new CTriAcceptorMem(Port, &m_Sink, ResultP);
            return 0u;
        });
        // Kept even when opening failed and ResultP holds an error: the object exists all the same
        // and TearDown has to delete it.
        m_Acceptors.push_back(AccP);
        return AccP;
    }
    // Takes the pointer by reference and nulls it, so the entry in m_Acceptors does not dangle. A
    // null entry is harmless, as deleting null does nothing.
    void Destroy(CTriAcceptor*& AccP)
    {
        RunOn(*Tri_TaskP(), [&] {
            delete AccP;
            return 0u;
        });
        AccP = nullptr;
    }
    void CloseOnTask(CTriAcceptor* AccP)
    {
        RunOn(*Tri_TaskP(), [&] {
            AccP->Close();
            return 0u;
        });
    }

    CTestSink m_Sink;
    // Plain pointers, since a smart pointer would delete on the test's thread instead of the
    // task's.
    std::vector<CTriAcceptor*> m_Acceptors;
};

// A client of the acceptor's kind, connected (for TLS: the TCP connection only).
struct Client
{
    // Declared before the connector that works on it, so it is destroyed after that connector.
    std::unique_ptr<CTriSock> Stream;
    std::unique_ptr<CTriConnector> Connector;
    // Stays 0 for shared memory, where the log line names no peer.
    uint16_t LocalPort = 0;
};

Client ConnectTo(Kind K, uint16_t Port)
{
    Client C;
    if (K == Kind::Mem) {
        auto* SockP = new CTriSockMem;
        C.Stream.reset(SockP);
        C.Connector.reset(new CTriConnectorMem(SockP, ACE_MEM_Addr(Port)));
        // A shared-memory connect is finished when the call returns, so there is no wait for
        // Complete as there is below.
        EXPECT_TRUE(C.Connector->Connect()) << C.Connector->FailureText();
        return C;
    }
    CTriSock* StreamP = nullptr;
    CTriConnector* ConnP = nullptr;
    const TriConnectUri Uri("127.0.0.1", Port,
                            K == Kind::Tcp ? TriTransport_Tcp : TriTransport_Ssl);
    // Create hands back both objects through its out parameters, and C takes ownership of them.
    EXPECT_EQ(CTriConnector::Create(Uri, &StreamP, &ConnP), 0u);
    C.Stream.reset(StreamP);
    C.Connector.reset(ConnP);
    EXPECT_TRUE(C.Connector->Connect());
    // For sockets Connect only starts the attempt; its success is known once Complete returns
    // true.
    EXPECT_TRUE(WaitFor([&] { return C.Connector->Complete(); })) << C.Connector->FailureText();
    // The system chose the client's port, so it is read back from the socket to compare with the
    // one the acceptor logs.
    sockaddr_in Local{};
    socklen_t Len = sizeof Local;
    ::getsockname(C.Stream->GetHandle(), reinterpret_cast<sockaddr*>(&Local), &Len);
    C.LocalPort = ntohs(Local.sin_port);
    return C;
}

// Reads Len bytes from a stream without blocking, waiting on readiness in between.
std::string RxExactly(CTriSock& Sock, size_t Len)
{
    std::string Got;
    char Buf[256];
    // One limit of ten seconds for the whole read. When it runs out, the shorter text is returned
    // and the caller's comparison fails.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Got.size() < Len && std::chrono::steady_clock::now() < End) {
        // RxPending is asked first, because bytes the stream has already taken in do not make its
        // handle readable. Waiting on the handle alone could miss them.
        if (!Sock.RxPending() && !QmTest::WaitReady(Sock.GetHandle(), TriIoWait::Read, 50))
            continue;
        // Never asks for more than is still missing: if 4 of 9 bytes have come, the next read is
        // limited to 5.
        const int32_t N = Sock.Rx(Buf, uint32_t(std::min(sizeof Buf, Len - Got.size())));
        // 0 and -1 end the read. Other negative results, such as a read that would block, go round
        // again until the time limit.
        if (N == 0 || N == -1) break;
        if (N > 0) Got.append(Buf, size_t(N));
    }
    return Got;
}

TEST_P(TriAccept, AcceptedStreamGoesToTheSinkWithItsLogLine)
{
    const Kind K = GetParam();
    // Starts at 1, so the check for 0 passes only if the acceptor stored its result.
    uint32_t Rc = 1;
    // Port 0 lets a free port be chosen, which Port() then reports.
    CTriAcceptor* AccP = Make(K, 0, &Rc);
    ASSERT_EQ(Rc, 0u);
    ASSERT_TRUE(AccP->IsOpen());
    ASSERT_NE(AccP->Port(), 0);

    Client C = ConnectTo(K, AccP->Port());
    // The stream is accepted on the task thread, so it may reach the sink after the client's
    // connect has finished.
    ASSERT_TRUE(WaitFor([&] { return m_Sink.Count() == 1; }));
    CTriSock& Served = *m_Sink.Stream(0);
    EXPECT_EQ(Served.ConType(), K == Kind::Tcp   ? TriTransport_Tcp
                                : K == Kind::Ssl ? TriTransport_Ssl
                                                 : TriTransport_Mem);
    const std::string Expected =
        K == Kind::Mem
            ? "i MEM connection accepted"
            : "i " + std::string(K == Kind::Tcp ? "TCP" : "SSL") +
                  " connection accepted from '127.0.0.1:" + std::to_string(C.LocalPort) + "'";
    // Compares the whole list, so an extra line would fail as well as a wrong one.
    EXPECT_EQ(m_Sink.Lines(), std::vector<std::string>{Expected});
    if (K != Kind::Mem) {
        int KeepAlive = 0;
        socklen_t Len = sizeof KeepAlive;
        ::getsockopt(Served.GetHandle(), SOL_SOCKET, SO_KEEPALIVE, &KeepAlive, &Len);
        EXPECT_EQ(KeepAlive, 1);
        // The served socket must not block, since a blocking read would hold up whichever thread
        // serves it.
        EXPECT_TRUE(::fcntl(Served.GetHandle(), F_GETFL) & O_NONBLOCK);
    }

    if (K == Kind::Ssl) {
        // The server stream of the task's context presents the certificate of Tri_Ssl, which
        // the client verifies against the CA for the address it connected to.
        const QmTest::HandshakeOutcome Out = QmTest::DriveHandshakes(*C.Stream, Served);
        ASSERT_EQ(Out.Client, TriHandshake::Done) << C.Stream->FailureText();
        ASSERT_EQ(Out.Server, TriHandshake::Done) << Served.FailureText();
    }
    EXPECT_EQ(C.Stream->SendData("to server", 9), 9);
    EXPECT_EQ(RxExactly(Served, 9), "to server");
    EXPECT_EQ(Served.SendData("to client", 9), 9);
    EXPECT_EQ(RxExactly(*C.Stream, 9), "to client");
}

TEST_P(TriAccept, ServingABoundPortIsPortBusy)
{
    uint32_t Rc = 1;
    CTriAcceptor* FirstP = Make(GetParam(), 0, &Rc);
    ASSERT_EQ(Rc, 0u);
    // The first acceptor is still open on this port. The second object is made all the same, but
    // it reports the error and stays closed.
    CTriAcceptor* SecondP = Make(GetParam(), FirstP->Port(), &Rc);
    EXPECT_EQ(Rc, TriRc::PortBusy);
    EXPECT_FALSE(SecondP->IsOpen());
    EXPECT_TRUE(FirstP->IsOpen());
}

TEST_P(TriAccept, CloseIsFinalAndIdempotent)
{
    uint32_t Rc = 1;
    CTriAcceptor* AccP = Make(GetParam(), 0, &Rc);
    ASSERT_EQ(Rc, 0u);
    // Noted before closing, so that the same port can be asked for again below.
    const uint16_t Port = AccP->Port();
    CloseOnTask(AccP);
    EXPECT_FALSE(AccP->IsOpen());
    // The second close must find nothing left to do.
    CloseOnTask(AccP);
    EXPECT_FALSE(AccP->IsOpen());
    // Nothing listens any more: the port can be served again.
    CTriAcceptor* AgainP = Make(GetParam(), Port, &Rc);
    EXPECT_EQ(Rc, 0u);
    EXPECT_TRUE(AgainP->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriAccept, ::testing::Values(Kind::Tcp, Kind::Ssl, Kind::Mem),
                         [](const auto& Info) { return KindName(Info.param); });

TEST(TriAcceptNoTask, RefusesWithoutARunningTask)
{
    AceScope Ace;
    CTestSink Sink;
    uint32_t Rc = 1;
    // Tri_Start was not called here, so the constructor has no task to register with. It reports
    // that through Rc, and the object can still be destroyed normally.
    CTriAcceptorTcp Acceptor(0, &Sink, &Rc);
    EXPECT_EQ(Rc, TriRc::Stopped);
    EXPECT_FALSE(Acceptor.IsOpen());
}

TEST(TriAcceptNoTask, TcpListenerReusesItsAddress)
{
    AceScope Ace;
    ASSERT_EQ(Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false),
              0u);
    CTestSink Sink;
    int Reuse = 0;
    RunOn(*Tri_TaskP(), [&] {
        uint32_t Rc = 1;
        // Local to the lambda, so it is both made and destroyed on the task thread, and is gone
        // before Tri_Stop.
        CTriAcceptorTcp Acceptor(0, &Sink, &Rc);
        EXPECT_EQ(Rc, 0u);
        socklen_t Len = sizeof Reuse;
        ::getsockopt(Acceptor.get_handle(), SOL_SOCKET, SO_REUSEADDR, &Reuse, &Len);
        return 0u;
    });
    // With this option a restarted listener can bind its port while old connections on it are
    // still in TIME_WAIT.
    EXPECT_EQ(Reuse, 1);
    EXPECT_EQ(Tri_Stop(), 0u);
}

// Shared-memory files sit in a directory only this user can enter, gone after Close.
TEST_F(TriAccept, SharedMemoryFilesArePrivate)
{
    // A plain TEST_F has no parameter, so GetParam must not be called here and the kind is named
    // outright.
    TempDir Tmp;
    // Set before the acceptor is made, so that its directory is created inside the empty Tmp,
    // where it is easy to find.
    CScopedEnv TmpDir("TMPDIR", Tmp.Path().c_str());
    uint32_t Rc = 1;
    CTriAcceptor* AccP = Make(Kind::Mem, 0, &Rc);
    ASSERT_EQ(Rc, 0u);
    Client C = ConnectTo(Kind::Mem, AccP->Port());
    ASSERT_TRUE(WaitFor([&] { return m_Sink.Count() == 1; }));

    std::vector<std::filesystem::path> Dirs;
    for (const auto& E : std::filesystem::directory_iterator(Tmp.Path()))
        Dirs.push_back(E.path());
    // Exactly one entry: acceptor and connection together leave nothing else at the top level.
    ASSERT_EQ(Dirs.size(), 1u);
    struct stat St;
    ASSERT_EQ(::stat(Dirs[0].c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    EXPECT_THAT(Dirs[0].filename().string(), ::testing::StartsWith("quillmor-mem-"));

    // Starts as "x", so the empty name checked below must have been written by GetPeerName.
    char Name[16] = "x";
    m_Sink.Stream(0)->GetPeerName(Name, sizeof Name);
    EXPECT_STREQ(Name, "");
    CloseOnTask(AccP);
    // The directory goes with the acceptor, even though the two streams of the connection still
    // exist.
    EXPECT_FALSE(std::filesystem::exists(Dirs[0]));
}

// A read that takes part of a shared-memory message leaves the rest pending in the stream.
TEST_F(TriAccept, SharedMemoryReadLeavesTheRestPending)
{
    uint32_t Rc = 1;
    CTriAcceptor* AccP = Make(Kind::Mem, 0, &Rc);
    ASSERT_EQ(Rc, 0u);
    Client C = ConnectTo(Kind::Mem, AccP->Port());
    ASSERT_TRUE(WaitFor([&] { return m_Sink.Count() == 1; }));
    CTriSock& Served = *m_Sink.Stream(0);
    ASSERT_EQ(C.Stream->SendData("hello world", 11), 11);
    ASSERT_TRUE(QmTest::WaitReady(Served.GetHandle(), TriIoWait::Read));
    char Buf[64] = {};
    // Takes 5 of the 11 bytes, so 6 stay behind in the stream.
    ASSERT_EQ(Served.Rx(Buf, 5), 5);
    EXPECT_TRUE(Served.RxPending());
    // The handle no longer signals although 6 bytes wait. A reader must therefore check RxPending
    // before it waits on the handle.
    EXPECT_FALSE(QmTest::Readable(Served.GetHandle()));
    ASSERT_EQ(Served.Rx(Buf + 5, sizeof Buf - 5), 6);
    // Buf was zeroed, so the 11 bytes are followed by a terminator.
    EXPECT_STREQ(Buf, "hello world");
    EXPECT_FALSE(Served.RxPending());
    // Nothing to read on an open connection gives RxWouldBlock, whereas after the peer's close
    // below the result is 0. Readers tell the two apart by this value.
    EXPECT_EQ(Served.Rx(Buf, sizeof Buf), CTriSock::RxWouldBlock);
    C.Stream->Close();
    ASSERT_TRUE(QmTest::WaitReady(Served.GetHandle(), TriIoWait::Read));
    EXPECT_EQ(Served.Rx(Buf, sizeof Buf), 0);
}

} // namespace
