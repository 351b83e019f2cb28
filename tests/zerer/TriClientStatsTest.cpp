// A client's statistics over a scripted session: a connect, an answer, a time-out, a refusal for
// congestion, a break and its resumption, counted as they happened, with the exact bytes the
// scripted server read and wrote.
#include "ZerER/TriClientStats.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "support/ScriptedPeer.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace QmTest;

namespace {

constexpr uint32_t StatsSessionID = 31;

using ClientStats = TransportTest;

TEST_F(ClientStats, CountTheSessionAsItHappened)
{
    CRawListener Listener;
    // At most two requests pending.
    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig(2000, 2000, 4, 200000, 1)));
    EXPECT_EQ(ClientP->Stats().Connects, 0u);
    ASSERT_EQ(ClientP->ConnectTo(Listener.Port()), 0u);
    CRawPeer Peer = Listener.Accept();
    uint64_t ServerRead = Peer.Read(44).size(), ServerWrote = 0;
    const Bytes EnvA =
        EnvABytes(TestTag0, TestTag1, 3, StatsSessionID, 5, CTriPdu::NoSerN, CTriPdu::NoSerN);
    ASSERT_TRUE(Peer.Send(EnvA));
    ServerWrote += EnvA.size();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));

    auto Answer = [&](CRawPeer& To, uint32_t SerN) {
        auto Rsp = MakeRsp(SerN, SerN);
        const Bytes Frame = FrameOf(*Rsp, SerN);
        ASSERT_TRUE(To.Send(Frame));
        ServerWrote += Frame.size();
    };
    auto ReadRequest = [&](CRawPeer& From) { ServerRead += From.Read(32).size(); };

    CTestRsp Answered(ClientP.Get()), TimedOut(ClientP.Get());
    ClientP->PostReq(MakeReq(1, 0), &Answered);
    ReadRequest(Peer);
    Answer(Peer, 0);
    ASSERT_TRUE(Answered.Wait());
    ClientP->PostReq(MakeReq(2, 0, Now() + 1), &TimedOut);
    ReadRequest(Peer);
    ASSERT_TRUE(TimedOut.Wait());
    EXPECT_EQ(TimedOut.Result(), TriRc::Timeout);

    // Two wait; the third is refused.
    CTestRsp C(ClientP.Get()), D(ClientP.Get()), Refused(ClientP.Get());
    ClientP->PostReq(MakeReq(3, 0), &C);
    ClientP->PostReq(MakeReq(4, 0), &D);
    ClientP->PostReq(MakeReq(5, 0), &Refused);
    ASSERT_TRUE(Refused.Wait());
    EXPECT_EQ(Refused.Result(), TriRc::LocalCongestion);
    ReadRequest(Peer);
    ReadRequest(Peer);
    EXPECT_EQ(ClientP->Stats().PendingNow, 2u);

    // The connection breaks; the session resumes on a new one, where C and D are answered.
    Peer.Close();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Break));
    CRawPeer Again = Listener.Accept();
    ServerRead += Again.Read(56).size();
    const Bytes Resume = EnvABytes(TestTag0, TestTag1, 3, StatsSessionID, 5, CTriPdu::NoSerN, 3);
    ASSERT_TRUE(Again.Send(Resume));
    ServerWrote += Resume.size();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect));
    Answer(Again, 2);
    Answer(Again, 3);
    ASSERT_TRUE(C.Wait());
    ASSERT_TRUE(D.Wait());

    const TriClientStats S = ClientP->Stats();
    EXPECT_EQ(S.State, uint32_t(TriClientState_Connected));
    EXPECT_EQ(S.Connects, 1u);
    EXPECT_EQ(S.Reconnects, 1u);
    EXPECT_EQ(S.Breaks, 1u);
    EXPECT_EQ(S.RequestsSent, 4u);
    EXPECT_EQ(S.Answered, 3u);
    EXPECT_EQ(S.TimedOut, 1u);
    EXPECT_EQ(S.RefusedCongestion, 1u);
    EXPECT_EQ(S.PendingNow, 0u);
    EXPECT_EQ(S.BytesOut, ServerRead);
    EXPECT_EQ(S.BytesIn, ServerWrote);
    EXPECT_GT(S.RttP50Us, 0u);
    EXPECT_LE(S.RttP50Us, S.RttP90Us);
    EXPECT_LE(S.RttP90Us, S.RttP99Us);

    const std::string Json = TriClientStatsJson(S);
    EXPECT_NE(Json.find("\"State\":\"connected\""), std::string::npos) << Json;
    EXPECT_NE(Json.find("\"Answered\":3,"), std::string::npos) << Json;
    EXPECT_NE(Json.find("\"BytesOut\":" + std::to_string(ServerRead) + "}"), std::string::npos)
        << Json;
    ClientP->Disconnect();
    EXPECT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
}

// Each answer lands in its power-of-two bucket; a percentile is the upper end of the bucket that
// holds its rank.
TEST(ClientStatsRtt, PercentilesAreTheBucketsOfTheirRanks)
{
    CTriStatsCounters Counters;
    TriClientStats S;
    Counters.Fill(&S);
    EXPECT_EQ(S.RttP50Us, 0u);
    for (int i = 0; i < 90; ++i)
        Counters.NoteRtt(100); // [64, 128)
    for (int i = 0; i < 9; ++i)
        Counters.NoteRtt(3000); // [2048, 4096)
    Counters.NoteRtt(70000);    // [65536, 131072)
    Counters.Fill(&S);
    EXPECT_EQ(S.RttP50Us, 128u);
    EXPECT_EQ(S.RttP90Us, 128u);
    EXPECT_EQ(S.RttP99Us, 4096u);
}

} // namespace

namespace {

// What the interval callback was given, kept apart from the client so that it can be looked at
// after the client is gone.
struct StatsCalls
{
    std::mutex Lock;
    std::vector<TriClientStats> Calls;

    size_t Count()
    {
        std::lock_guard<std::mutex> Guard(Lock);
        return Calls.size();
    }
};

class CStatsClient : public CTestClient
{
public:
    CStatsClient(std::shared_ptr<StatsCalls> CallsP)
        : CTestClient(TestConfig()), m_CallsP(std::move(CallsP))
    {
    }
    void Notify_Stats(const TriClientStats& Stats) override
    {
        std::lock_guard<std::mutex> Guard(m_CallsP->Lock);
        m_CallsP->Calls.push_back(Stats);
    }

private:
    std::shared_ptr<StatsCalls> m_CallsP;
};

class ClientStatsInterval : public TransportTest
{
protected:
    ClientStatsInterval() { m_ManualClock = true; }
};

// Ticks move only with the test's clock: each call comes exactly at its interval.
TEST_F(ClientStatsInterval, CalledAtTheIntervalUntilStoppedOrDestroyed)
{
    auto CallsP = std::make_shared<StatsCalls>();
    TQmfRef<CStatsClient> ClientP(new CStatsClient(CallsP));
    EXPECT_EQ(ClientP->StatsInterval(), 0u);
    AdvanceTicks(3);
    EXPECT_EQ(CallsP->Count(), 0u) << "off by default";

    ASSERT_EQ(ClientP->StatsInterval(3), 0u);
    AdvanceTicks(2);
    EXPECT_EQ(CallsP->Count(), 0u);
    AdvanceTicks(1);
    EXPECT_EQ(CallsP->Count(), 1u);
    AdvanceTicks(6);
    EXPECT_EQ(CallsP->Count(), 3u);
    EXPECT_EQ(CallsP->Calls.back().State, uint32_t(TriClientState_Disconnected));

    ASSERT_EQ(ClientP->StatsInterval(0), 0u);
    AdvanceTicks(6);
    EXPECT_EQ(CallsP->Count(), 3u) << "stopped";

    // Destroyed on the transport thread with its timer still set: no call afterwards.
    ASSERT_EQ(ClientP->StatsInterval(1), 0u);
    AdvanceTicks(1);
    EXPECT_EQ(CallsP->Count(), 4u);
    ClientP = nullptr;
    OnTask([] { return 0u; });
    ASSERT_EQ(Tri_ClientCount(), 0u);
    AdvanceTicks(3);
    EXPECT_EQ(CallsP->Count(), 4u);
}

// A handler may change the interval from its own call.
TEST_F(ClientStatsInterval, AHandlerMayChangeItsOwnInterval)
{
    auto CallsP = std::make_shared<StatsCalls>();
    TQmfRef<CStatsClient> ClientP(new CStatsClient(CallsP));
    ASSERT_EQ(ClientP->StatsInterval(1), 0u);
    AdvanceTicks(1);
    ASSERT_EQ(CallsP->Count(), 1u);
    EXPECT_EQ(OnTask([&] { return ClientP->StatsInterval(4); }), 0u);
    AdvanceTicks(3);
    EXPECT_EQ(CallsP->Count(), 1u);
    AdvanceTicks(1);
    EXPECT_EQ(CallsP->Count(), 2u);
}

} // namespace
