// The actor watchdog: pong accounting and the report of silent actors and threads.
#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfActorMonitor.h"
#include "Qmf/CQmfLogSink.h"
#include "support/ActorTestSupport.h"
#include "support/CRecordingLog.h"
#include "support/QmfAssertDeath.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Puts a watchdog through rounds of pings in which chosen participants stay silent, and compares
// its report and its number of outstanding answers. Actors are attached with Monitor() and answer
// while they run; a plain thread registers under a name and has to answer by itself. Silence is
// produced by withholding a flag, stopping an actor or never starting it.
TEST(CQmfActorMonitor, ReportsTheThreadThatDidNotAnswerAndTheStoppedActor)
{
    AceScope Ace;
    CQmfActorMonitor Monitor;
    CQmfActor1 A("Alpha"), B("Beta");
    A.Monitor(&Monitor);
    B.Monitor(&Monitor);
    ASSERT_EQ(A.Startup(), 0u);
    ASSERT_EQ(B.Startup(), 0u);
    std::atomic<bool> Registered{false}, Answer{false}, Leave{false};
    std::thread Worker([&] {
        Monitor.RegisterThread("Worker");
        Registered = true;
        while (!Leave) {
            // The exchange clears the flag as it reads it, so each time the test sets it the
            // worker answers once.
            if (Answer.exchange(false)) Monitor.PushbackThread();
            std::this_thread::yield();
        }
        // Registration belongs to the calling thread, so the worker itself has to sign off.
        Monitor.UnregisterThread();
    });
    ASSERT_TRUE(WaitFor([&] { return Registered.load(); }));

    Monitor.Ping();
    // Three were asked and both actors answered, so 3 - 2 = 1 is left, the worker's.
    ASSERT_TRUE(WaitFor([&] { return Monitor.PongsLeft() == 1; }));
    EXPECT_EQ(A.CheckPong(), 1u);
    EXPECT_EQ(B.CheckPong(), 1u);
    QmTest::CRecordingLog Log;
    Monitor.Report(&Log);
    EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"e Thread Worker has stopped"}));

    // Next round: the thread answers (twice, counted once) and Beta no longer runs.
    ASSERT_EQ(B.Shutdown(true), 0u);
    Monitor.Ping();
    Answer = true;
    ASSERT_TRUE(WaitFor([&] { return !Answer.load(); }));
    Answer = true;
    // Alpha and the worker have answered, which leaves Beta: 3 - 2 = 1. Had the worker's second
    // answer counted too, 0 would be left.
    ASSERT_TRUE(WaitFor([&] { return Monitor.PongsLeft() == 1 && !Answer.load(); }));
    Log.Clear();
    Monitor.Report(&Log);
    EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"e Actor Beta has stopped"}));
    Leave = true;
    Worker.join();
}

TEST(CQmfActorMonitorDeathTest, FaultsOnUnregisteredThreadsUnmonitoredPongsAndDoubleAttach)
{
    AceScope Ace;
    CQmfActorMonitor Monitor;
    // The test's thread has not registered, so the lookup finds no entry for it.
    EXPECT_QMF_ASSERT(Monitor.PushbackThread(), "j != m_ThreadMap.end\\(\\)");
    CQmfActor1 A("Alone");
    EXPECT_QMF_ASSERT(A.Pong(), "m_MonitorP != 0");
    A.Monitor(&Monitor);
    EXPECT_QMF_ASSERT(A.Monitor(&Monitor), "m_MonitorP == 0");
}

TEST(CQmfActorMonitor, LeavingActorsAndThreadsTakeTheirAnswersWithThem)
{
    AceScope Ace;
    CQmfActorMonitor Monitor;
    CQmfActor1 Stays("Stays");
    Stays.Monitor(&Monitor);
    {
        CQmfActor1 A("Brief");
        A.Monitor(&Monitor);
        ASSERT_EQ(A.Startup(), 0u);
        // Attached actors count as outstanding even before the first ping.
        EXPECT_EQ(Monitor.PongsLeft(), 2u);
        Monitor.Ping();
        ASSERT_TRUE(WaitFor([&] { return A.CheckPong() == 1; }));
        EXPECT_EQ(Monitor.PongsLeft(), 1u);
    }
    // Brief takes along both its place and its answer. If its answer stayed counted, the one still
    // owed by Stays would disappear and 0 would be left.
    EXPECT_EQ(Monitor.PongsLeft(), 1u);
    std::thread([&] {
        Monitor.RegisterThread("Passing");
        Monitor.PushbackThread();
        Monitor.UnregisterThread();
    }).join();
    EXPECT_EQ(Monitor.PongsLeft(), 1u);
}

} // namespace
