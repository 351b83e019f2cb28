// The transport beyond FD_SETSIZE handles: a process whose every transport handle lies above it
// connects and serves, and a served port holds more connections than FD_SETSIZE at once.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriSock.h"
#include "support/KitFixture.h"
#include "support/ScriptedPeer.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <vector>

using namespace QmTest;

namespace {

// Enough for the spare descriptors, the connections of both ends and the transport's own.
constexpr rlim_t DescriptorsNeeded = 4 * FD_SETSIZE;
constexpr size_t ManyConnections = FD_SETSIZE + 100;

// Before the transport starts, the soft descriptor limit is raised and every descriptor below
// FD_SETSIZE is taken, so that each handle the transport makes lies above it. Both are given
// back after the test.
class ManyHandles : public KitTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &m_Limit), 0);
        if (m_Limit.rlim_max < DescriptorsNeeded)
            GTEST_SKIP() << "the hard descriptor limit " << m_Limit.rlim_max << " is below "
                         << DescriptorsNeeded;
        rlimit Raised = m_Limit;
        Raised.rlim_cur = std::max(m_Limit.rlim_cur, DescriptorsNeeded);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &Raised), 0);
        m_Raised = true;
        for (;;) {
            const int Fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(Fd, 0);
            m_Spare.push_back(Fd);
            if (Fd >= FD_SETSIZE - 1) break;
        }
        KitTest::SetUp();
    }

    void TearDown() override
    {
        KitTest::TearDown();
        for (int Fd : m_Spare)
            ::close(Fd);
        if (m_Raised) ::setrlimit(RLIMIT_NOFILE, &m_Limit);
    }

    CRawPeer LoggedIn()
    {
        CRawPeer Peer = CRawPeer::Connect(m_Kit->Port());
        EXPECT_GE(Peer.Fd(), FD_SETSIZE);
        EXPECT_TRUE(Peer.Send(EnvI0Bytes(TestTag0, TestTag1, 3, 7, "ops", "pw")));
        EXPECT_EQ(Peer.Read(24).size(), 24u);
        return Peer;
    }

    // Sends a request carrying Value and expects its echo.
    static void ExpectAnswered(CRawPeer& Peer, uint32_t Value)
    {
        auto Req = MakeReq(Value, 1);
        ASSERT_TRUE(Peer.Send(FrameOf(*Req, 0)));
        auto F = ParseFrame(Peer.Read(32));
        ASSERT_TRUE(F) << "connection " << Value;
        EXPECT_TRUE(SameBytes(F->Body, CWire().U32(Value).U32(1))) << "connection " << Value;
    }

private:
    rlimit m_Limit{};
    bool m_Raised = false;
    std::vector<int> m_Spare;
};

TEST_F(ManyHandles, AProcessHoldingMoreThanFdSetSizeDescriptorsConnectsAndServes)
{
    StartKit();
    CRawPeer Peer = LoggedIn();
    ExpectAnswered(Peer, 5);

    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig(), TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(ClientP->ConnectTo(m_Kit->Port()), 0u);
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    EXPECT_GE(OnTask([&] { return uint32_t(ClientP->_HandlerP()->StreamP()->GetHandle()); }),
              uint32_t(FD_SETSIZE));
    uint32_t Result = 1;
    TQmfRef<CTriPdu> RspP = ClientP->XactReq(MakeReq(7, 8), &Result, "High");
    EXPECT_EQ(Result, 0u);
    ASSERT_TRUE(RspP);
    EXPECT_EQ(Value2(RspP), 8u);
    EXPECT_FALSE(m_LogP->Has("cannot watch"));
}

TEST_F(ManyHandles, AServedPortServesMoreConnectionsThanFdSetSizeAtOnce)
{
    StartKit(TestConfig(), TriServer_Tcp, false);
    std::vector<CRawPeer> Peers;
    for (size_t i = 0; i < ManyConnections; ++i) {
        Peers.push_back(LoggedIn());
        ASSERT_TRUE(Peers.back().Ok()) << "connection " << i;
    }
    EXPECT_EQ(m_Kit->Sessions().size(), ManyConnections);
    for (size_t i = 0; i < ManyConnections; ++i)
        ExpectAnswered(Peers[i], uint32_t(i));
}

} // namespace
