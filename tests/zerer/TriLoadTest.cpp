// Load and faults, bounded in time: many callers on several clients against one server, and the
// server's side of the connections cut at random moments during traffic.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "serverkit/CKitServer.h"
#include "support/KitFixture.h"
#include "support/PoolCounters.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace QmTest;

namespace {

// Runs many callers against one server and accounts for every request by its pair of thread number
// and sequence number, which the answers carry back. The first test keeps the connections up and
// checks that answers reach the right caller and that the pools return to their earlier level. The
// second cuts sessions at random and checks that each request ends exactly once and is seen by the
// server at most once. In both, the callers are joined before the results are judged.
class Load : public KitTest
{
protected:
    std::vector<TQmfRef<CTestClient>> Clients(const TriConfig* ConfigP, size_t Count)
    {
        // Starts every connection before waiting for any, so they are set up side by side.
        std::vector<TQmfRef<CTestClient>> All;
        for (size_t i = 0; i < Count; ++i) {
            All.emplace_back(new CTestClient(ConfigP));
            EXPECT_EQ(All.back()->ConnectTo(m_Kit->Port()), 0u);
        }
        for (auto& ClientP : All)
            EXPECT_TRUE(ClientP->WaitNote(ClientNote::Connect));
        return All;
    }
};

TEST_F(Load, SixtyFourCallersOnEightClientsEachGetTheirOwnAnswers)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP, TriServer_Tcp, false);
    auto All = Clients(ConfigP, 8);
    CQmfPool* TaskPoolP = Tri_TaskP()->PoolP();
    // Taken with the clients connected, so it includes what the open connections hold.
    const uint32_t TaskUsed = PoolUsed(TaskPoolP);

    std::atomic<uint64_t> Answered{0};
    std::atomic<uint64_t> TimedOut{0};
    std::atomic<uint64_t> Wrong{0};
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::vector<std::thread> Callers;
    for (uint32_t t = 0; t < 64; ++t) {
        Callers.emplace_back([&, t] {
            // Eight callers share each client: threads 1, 9, 17 and so on use client 1. An answer
            // handed to the wrong caller on a shared connection would therefore show.
            CTestClient& Client = *All[t % All.size()];
            for (uint32_t Seq = 0; std::chrono::steady_clock::now() < End; ++Seq) {
                // Starts nonzero, so a call that leaves it untouched cannot count as answered.
                uint32_t Result = 1;
                TQmfRef<CTriPdu> RspP = Client.XactReq(MakeReq(t, Seq, Now() + 500), &Result, "L");
                // Success needs a response with the caller's own numbers, and a timeout must come
                // without one. Any other combination counts as wrong.
                if (Result == 0 && RspP && Value1(RspP) == t && Value2(RspP) == Seq)
                    ++Answered;
                else if (Result == TriRc::Timeout && !RspP)
                    ++TimedOut;
                else
                    ++Wrong;
            }
        });
    }
    for (auto& T : Callers)
        T.join();
    // A loaded machine may let a request time out; nothing else may happen to one.
    EXPECT_GT(Answered, 64u);
    EXPECT_EQ(Wrong, 0u);
    // Requests that timed out at the client must still have reached the server, perhaps a little
    // later, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return m_Kit->Requests() == Answered + TimedOut; }));

    // Everything drawn from the pools for the traffic went back.
    for (auto& ClientP : All) {
        EXPECT_EQ(PoolUsed(ClientP->PoolP()), 0u);
        EXPECT_EQ(PoolUsed(ClientP->CmdPoolP()), 0u);
        EXPECT_EQ(ClientP->PendingCount(), 0u);
    }
    EXPECT_TRUE(WaitFor([&] { return PoolUsed(TaskPoolP) == TaskUsed; }));
    // Asks all clients to disconnect before waiting for the first one.
    for (auto& ClientP : All)
        ClientP->Disconnect();
    for (auto& ClientP : All)
        EXPECT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
    // Drops the test's references, so the clients can be destroyed before the pool is measured
    // again.
    All.clear();
    // Connections and clients are gone: their cells and deletions came back to the task pool.
    EXPECT_TRUE(WaitFor([&] { return PoolUsed(TaskPoolP) <= TaskUsed; }));
}

TEST_F(Load, RandomCutsLoseNoRequestAndAnswerNoneTwice)
{
    const TriConfig* ConfigP = TestConfig(2000, 2000, 4, 200000, 10);
    StartKit(ConfigP, TriServer_Tcp, false);
    std::mutex SeenMutex;
    std::map<std::pair<uint32_t, uint32_t>, int> Seen; // how often the server saw each request
    m_Kit->OnRequest([&](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        {
            // The lock covers only the map; the answer is sent after it is released.
            std::lock_guard<std::mutex> Lock(SeenMutex);
            ++Seen[{Value1(PduP), Value2(PduP)}];
        }
        RspP->Respond(MakeRsp(Value1(PduP), Value2(PduP)));
    });
    auto All = Clients(ConfigP, 4);

    struct Sent
    {
        uint32_t Thread, Seq;
        // Held by pointer so that its address stays valid when the vector grows. It also lives
        // until the final checks, so a late second ending would still be counted.
        std::unique_ptr<CTestRsp> RspP;
    };
    // Sized before the threads start, and each thread appends to its own entry only, so no lock is
    // needed.
    std::vector<std::vector<Sent>> PerThread(16);
    std::atomic<bool> Stop{false};
    std::vector<std::thread> Callers;
    for (uint32_t t = 0; t < PerThread.size(); ++t) {
        Callers.emplace_back([&, t] {
            CTestClient& Client = *All[t % All.size()];
            for (uint32_t Seq = 0; !Stop; ++Seq) {
                auto RspP = std::make_unique<CTestRsp>(&Client, "C");
                Client.PostReq(MakeReq(t, Seq, Now() + 400), RspP.get());
                // The outcome of the wait is not looked at here; a request that never ended is
                // reported by the Done check after the join.
                RspP->Wait(std::chrono::seconds(20));
                PerThread[t].push_back({t, Seq, std::move(RspP)});
            }
        });
    }
    // The fixed seed repeats the sequence of draws, though what each cut hits still depends on
    // timing.
    std::mt19937 Rng(12345);
    uint32_t Cuts = 0;
    // Three seconds of traffic, longer if the machine is too slow for three cuts by then.
    const auto Start = std::chrono::steady_clock::now();
    const auto End = Start + std::chrono::seconds(3), Latest = Start + std::chrono::seconds(20);
    for (auto Now = Start; (Now < End || Cuts < 3) && Now < Latest;
         Now = std::chrono::steady_clock::now()) {
        // Pauses between 150 and 399 ms, so clients get time to reconnect between cuts.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + Rng() % 250));
        const auto Sessions = m_Kit->Sessions();
        if (Sessions.empty()) continue;
        // The reference keeps the session object alive even if its connection ends before the cut
        // runs.
        TQmfRef<CKitSession> SessionP = Sessions[Rng() % Sessions.size()];
        const bool MidFrame = Rng() % 2;
        // Between 1 and 30 bytes, so a cut can fall inside an envelope of 20 to 28 bytes or just
        // behind it.
        const uint32_t Bytes = 1 + Rng() % 30;
        // The lambda refers to locals of this loop pass, and Cuts is a plain counter, so OnTask
        // has to finish running it before it returns.
        m_Kit->OnTask([&] {
            // The session may have left the active state since the list was taken; such a pass is
            // not counted as a cut.
            if (SessionP->ServerState() != TriServerState_Active) return;
            ++Cuts;
            if (MidFrame)
                SessionP->CutNextFrame(Bytes);
            else
                SessionP->CutNow();
        });
    }
    // Each caller finishes its current request before it sees the flag. PerThread may be read only
    // after the join.
    Stop = true;
    for (auto& T : Callers)
        T.join();
    EXPECT_GE(Cuts, 3u);

    // A cut may end a request with one of these results; any other code is a failure.
    const uint32_t Listed[] = {0, TriRc::NoConnection, TriRc::Timeout, TriRc::SessionEnded};
    uint64_t Answered = 0;
    for (auto& Thread : PerThread) {
        for (Sent& S : Thread) {
            ASSERT_TRUE(S.RspP->Done()) << "request " << S.Thread << "/" << S.Seq << " never ended";
            EXPECT_EQ(S.RspP->Endings(), 1u);
            const uint32_t Result = S.RspP->Result();
            EXPECT_NE(std::find(std::begin(Listed), std::end(Listed), Result), std::end(Listed))
                << std::hex << Result;
            if (Result == 0) {
                ++Answered;
                EXPECT_EQ(Value1(S.RspP->Response()), S.Thread);
                EXPECT_EQ(Value2(S.RspP->Response()), S.Seq);
            }
        }
    }
    // Without this the test would pass even if every request had failed.
    EXPECT_GT(Answered, 0u);
    std::lock_guard<std::mutex> Lock(SeenMutex);
    // Requests that never reached the server have no entry, so this proves at most one delivery,
    // not that each one arrived.
    for (const auto& Entry : Seen)
        EXPECT_EQ(Entry.second, 1) << "request " << Entry.first.first << "/" << Entry.first.second;
    for (auto& ClientP : All) {
        // The test never calls ConnectTo again, so reaching this state after the cuts shows that
        // the clients reconnect by themselves.
        ASSERT_TRUE(WaitFor([&] { return ClientP->State() == TriClientState_Connected; }));
        ASSERT_EQ(ClientP->Disconnect(), 0u);
        EXPECT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
    }
}

} // namespace
