// The transport task's figures over a scripted sequence on the manual clock (a client made and
// connected, a port served, a request pending and answered, timers set, fired and cancelled,
// ticks let pass, all undone again; each step moves exactly the figures it should), and the
// process snapshot around them.
#include "ZerER/TriProcessStats.h"
#include "ZerER/TriTaskStats.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "support/ScriptedPeer.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace QmTest;

namespace {

class TaskStats : public TransportTest
{
protected:
    TaskStats() { m_ManualClock = true; }
};

TEST_F(TaskStats, CountTheScriptedSequenceExactly)
{
    // Whatever the start posted has run.
    OnTask([] { return 0u; });
    const TriTaskStats Idle = Tri_TaskStats();
    ASSERT_TRUE(Idle.Running);
    EXPECT_GE(Idle.HandlesWatched, 1u); // the inbox's wake-up handle
    EXPECT_EQ(Idle.InboxLength, 0u);

    CRawListener Listener;
    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig()));
    EXPECT_EQ(Tri_TaskStats().Clients, Idle.Clients + 1);
    ASSERT_EQ(ClientP->ConnectTo(Listener.Port()), 0u);
    CRawPeer Peer = Listener.Accept();
    ASSERT_EQ(Peer.Read(44).size(), 44u);
    ASSERT_TRUE(
        Peer.Send(EnvABytes(TestTag0, TestTag1, 3, 7, 5, CTriPdu::NoSerN, CTriPdu::NoSerN)));
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    const TriTaskStats Connected = Tri_TaskStats();
    EXPECT_EQ(Connected.HandlesWatched, Idle.HandlesWatched + 1);

    TQmfRef<CTriService> PortP;
    ASSERT_EQ(Tri_ServePort(0, TriServer_Tcp, &PortP, nullptr, {}, {}, "127.0.0.1"), 0u);
    const TriTaskStats Serving = Tri_TaskStats();
    EXPECT_EQ(Serving.Servers, Idle.Servers + 1);
    EXPECT_EQ(Serving.HandlesWatched, Connected.HandlesWatched + 1);

    // The request's time-out waits in the tick timers until its answer comes.
    {
        CTestRsp Rsp(ClientP.Get());
        ClientP->PostReq(MakeReq(1, 0, Now() + 5), &Rsp);
        ASSERT_EQ(Peer.Read(32).size(), 32u);
        EXPECT_EQ(Tri_TaskStats().TickTimers, Serving.TickTimers + 1);
        ASSERT_TRUE(Peer.Send(FrameOf(*MakeRsp(0, 0), 0)));
        ASSERT_TRUE(Rsp.Wait());
        EXPECT_EQ(Tri_TaskStats().TickTimers, Serving.TickTimers);
    }

    // Ticks before the millisecond timers: their step moves the same clock by several ticks,
    // which the ticker may still be catching up on afterwards.
    const TriTaskStats Before = Tri_TaskStats();
    AdvanceTicks(3);
    const TriTaskStats After = Tri_TaskStats();
    EXPECT_EQ(After.Ticks, Before.Ticks + 3);
    EXPECT_EQ(After.CurrentTick, Before.CurrentTick + 3);
    EXPECT_GT(After.InboxWakeups, Before.InboxWakeups);
    EXPECT_EQ(After.InboxLength, 0u);

    // A millisecond timer counts until it fires or is cancelled.
    struct CMark : ACE_Event_Handler
    {
        int handle_timeout(const ACE_Time_Value&, const void*) override { return 0; }
    } Mark;
    const uint32_t Timers = Tri_TaskStats().ReactorTimers;
    long CancelledId = -1;
    OnTask([&] {
        Tri_TaskP()->ScheduleTimer(&Mark, nullptr, 50, 0);
        CancelledId = Tri_TaskP()->ScheduleTimer(&Mark, nullptr, 5000, 0);
        return 0u;
    });
    EXPECT_EQ(Tri_TaskStats().ReactorTimers, Timers + 2);
    AdvanceTimers(50);
    EXPECT_EQ(Tri_TaskStats().ReactorTimers, Timers + 1);
    OnTask([&] { return uint32_t(Tri_TaskP()->CancelTimer(CancelledId)); });
    EXPECT_EQ(Tri_TaskStats().ReactorTimers, Timers);

    PortP->Revoke(true);
    PortP = static_cast<CTriService*>(nullptr);
    ClientP->Disconnect();
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
    // Client and port go on the task thread once nothing holds them.
    ClientP = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        const TriTaskStats S = Tri_TaskStats();
        return S.Clients == Idle.Clients && S.Servers == Idle.Servers;
    }));
    const TriTaskStats Done = Tri_TaskStats();
    EXPECT_EQ(Done.HandlesWatched, Idle.HandlesWatched);
    EXPECT_EQ(Done.Servers, Idle.Servers);
    EXPECT_EQ(Done.Clients, Idle.Clients);

    const nlohmann::json Doc = nlohmann::json::parse(TriTaskStatsJson(Done));
    EXPECT_EQ(Doc["HandlesWatched"], Done.HandlesWatched);
    EXPECT_EQ(Doc["Ticks"], Done.Ticks);
    EXPECT_EQ(Doc["Clients"], Done.Clients);
    EXPECT_EQ(Doc["Running"], true);
}

} // namespace

TEST(TaskStatsWithoutTask, AreAllZero)
{
    const TriTaskStats S = Tri_TaskStats();
    EXPECT_FALSE(S.Running);
    EXPECT_EQ(S.HandlesWatched, 0u);
    EXPECT_EQ(S.Clients, 0u);
}

namespace {

using ProcessStats = TransportTest;

// The process snapshot joins the task, the live pools (the task's own among them) and what the
// kernel tells of descriptors and memory, in one JSON object.
TEST_F(ProcessStats, JoinsTaskPoolsDescriptorsAndMemory)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "process stats");
    void* DataP = PoolP->Malloc(64);
    const TriProcessStats S = Tri_ProcessStats();
    EXPECT_TRUE(S.Task.Running);
    EXPECT_GT(S.Descriptors, 2u);
    EXPECT_GT(S.RssBytes, 1u << 20);

    const nlohmann::json Doc = nlohmann::json::parse(TriProcessStatsJson(S));
    EXPECT_EQ(Doc["Task"]["Running"], true);
    EXPECT_EQ(Doc["Descriptors"], S.Descriptors);
    EXPECT_EQ(Doc["RssBytes"], S.RssBytes);
    bool Task = false, Mine = false;
    for (const auto& P : Doc["Pools"]) {
        Task = Task || P["Name"] == "ZerER";
        Mine = Mine || (P["Name"] == "process stats" && P["Used"] == 64);
    }
    EXPECT_TRUE(Task && Mine) << Doc.dump();
    CQmfPool::Free(DataP);
}

} // namespace
