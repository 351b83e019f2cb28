// Bounded transmit queues: a peer that sends requests and never reads its answers is ended at
// its connection's limit (counted in the server's figures) and gives back what its queue held,
// while a good client goes on; a client whose own queue is full has its requests refused with
// LocalCongestion.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriSock.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriEnvelopes.h"
#include "ZerER/TriStart.h"
#include "support/KitFixture.h"
#include "support/PoolCounters.h"
#include "support/ScriptedPeer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <thread>

using namespace QmTest;

namespace {

// A connection to Port whose receive buffer is as small as the kernel allows, so that the
// answers it never reads pile up at the server rather than in its own buffer.
CRawPeer NarrowPeer(uint16_t Port)
{
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int Small = 1;
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_port = htons(Port);
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0) {
        ::close(Fd);
        return CRawPeer();
    }
    return CRawPeer(Fd);
}

// The waiting bytes a "Transmit queue full" line reports.
uint64_t WaitingOf(const std::vector<std::string>& Lines)
{
    const std::regex Full("Transmit queue full \\(([0-9]+) bytes waiting, limit ([0-9]+)\\)");
    for (const std::string& Line : Lines) {
        std::smatch M;
        if (std::regex_search(Line, M, Full)) return std::stoull(M[1]);
    }
    return 0;
}

using TxQueueLimit = KitTest;

TEST_F(TxQueueLimit, APeerThatNeverReadsIsEndedAtTheLimitWhileAGoodClientGoesOn)
{
    constexpr uint32_t Limit = 256u << 10;
    constexpr size_t OdaSize = 16u << 10;
    StartKit(TestConfig(2000, 2000, 4, 200000, 1000));
    m_Kit->TxQueueLimit(Limit);
    TQmfRef<CTestClient> GoodP(new CTestClient(TestConfig()));
    ASSERT_EQ(GoodP->ConnectTo(m_Kit->Port()), 0u);
    ASSERT_TRUE(GoodP->WaitNote(ClientNote::Connect));
    CQmfPool* TaskPoolP = Tri_TaskP()->PoolP();
    const uint32_t TaskUsed = PoolUsed(TaskPoolP);

    // The good client keeps asking while the slow reader floods.
    std::atomic<bool> Stop{false};
    std::atomic<uint32_t> GoodAnswers{0}, GoodFailures{0};
    std::thread Good([&] {
        for (uint32_t Seq = 0; !Stop; ++Seq) {
            uint32_t Result = 1;
            TQmfRef<CTriPdu> RspP = GoodP->XactReq(MakeReq(7, Seq, Now() + 1000), &Result, "G");
            if (Result == 0 && RspP && Value2(RspP) == Seq)
                ++GoodAnswers;
            else
                ++GoodFailures;
        }
    });

    CRawPeer Slow = NarrowPeer(m_Kit->Port());
    ASSERT_TRUE(Slow.Ok());
    ASSERT_TRUE(Slow.Send(EnvI0Bytes(TestTag0, TestTag1, 3, 1000, "ops", "pw")));
    ASSERT_EQ(Slow.Read(24).size(), 24u);
    auto Req = MakeOdaReq(1, std::vector<uint8_t>(OdaSize, 0x5A));
    // Far more answers than the limit and the kernel's buffers hold; sending stops when the
    // server ends the connection.
    uint32_t Sent = 0;
    for (uint32_t SerN = 0; SerN < 4000 && !m_LogP->Has("Transmit queue full"); ++SerN) {
        if (!Slow.Send(FrameOf(*Req, SerN))) break;
        ++Sent;
    }
    EXPECT_TRUE(m_LogP->WaitFor("Transmit queue full"));
    EXPECT_TRUE(m_LogP->WaitFor("Session failure (41100701)"));
    const uint64_t Waiting = WaitingOf(m_LogP->Lines());
    EXPECT_GE(Waiting, Limit);
    EXPECT_LT(Waiting, Limit + CTriSock::Charge(*CTriTxCell::New(Req)));
    EXPECT_TRUE(Slow.WaitClosed());
    // The server's figures count the one session ended so, and the good client's still open.
    KitFigures Figures;
    EXPECT_TRUE(WaitFor([&] {
        m_Kit->OnTask([&] { Figures = m_Kit->Figures(); });
        return Figures.TxQueueFull == 1;
    }));
    EXPECT_EQ(Figures.Connections, 1u);
    EXPECT_EQ(Figures.Sessions, 2u);
    // Every answer waiting was made from a request read.
    EXPECT_GE(Figures.BytesIn, Limit);

    // What the queue held went back to the task pool; the good client was never disturbed.
    EXPECT_TRUE(WaitFor([&] { return PoolUsed(TaskPoolP) <= TaskUsed; }));
    const uint32_t Before = GoodAnswers;
    EXPECT_TRUE(WaitFor([&] { return GoodAnswers > Before + 10; }));
    Stop = true;
    Good.join();
    EXPECT_EQ(GoodFailures, 0u);
    EXPECT_EQ(GoodP->NoteCount(ClientNote::Break), 0u);
    EXPECT_EQ(GoodP->NoteCount(ClientNote::Disconnect), 0u);
    EXPECT_GT(Sent, 0u);
}

TEST_F(TxQueueLimit, AClientWhoseServerDoesNotReadHasItsRequestsRefusedWithLocalCongestion)
{
    CRawListener Server;
    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig(2000, 2000, 4, 200000, 100000)));
    ClientP->TxQueueLimit(64u << 10);
    ASSERT_EQ(ClientP->ConnectTo(Server.Port()), 0u);
    CRawPeer Peer = Server.Accept();
    ASSERT_TRUE(Peer.Ok());
    ASSERT_EQ(Peer.Read(sizeof(TriEnv_I0)).size(), sizeof(TriEnv_I0));
    ASSERT_TRUE(
        Peer.Send(EnvABytes(TestTag0, TestTag1, 3, 1, 100000, CTriPdu::NoSerN, CTriPdu::NoSerN)));
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));

    // The server reads nothing more: the kernel's buffers fill, then the client's queue.
    const std::vector<uint8_t> Oda(32u << 10, 0x33);
    std::vector<std::unique_ptr<CTestRsp>> Posted;
    bool Refused = false;
    for (int i = 0; i < 20000 && !Refused; ++i) {
        Posted.emplace_back(std::make_unique<CTestRsp>(ClientP.Get()));
        ASSERT_EQ(ClientP->PostReq(MakeOdaReq(uint32_t(i), Oda), Posted.back().get()), 0u);
        if (i % 64 == 63) {
            // Let the transport catch up, so that a refusal is seen near where it happened.
            OnTask([] { return 0u; });
            for (const auto& RspP : Posted)
                Refused = Refused || (RspP->Done() && RspP->Result() == TriRc::LocalCongestion);
        }
    }
    ASSERT_TRUE(Refused);
    // Only refusals ended; the others wait for answers on a connection that stays up.
    for (const auto& RspP : Posted) {
        if (RspP->Done()) {
            EXPECT_EQ(RspP->Result(), TriRc::LocalCongestion);
        }
    }
    EXPECT_EQ(ClientP->State(), uint32_t(TriClientState_Connected));
    EXPECT_EQ(ClientP->NoteCount(ClientNote::Disconnect), 0u);
    ClientP->Disconnect();
    EXPECT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
}

} // namespace
