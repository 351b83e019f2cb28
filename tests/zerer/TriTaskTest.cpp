// The transport task: start and stop, draining, deferred deletion, counts, ticks, callbacks,
// the task pool, entropy and the version check.
#include "Qmf/CQmfActorMonitor.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/CQmfMitMMap.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/CQmfTicker.h"
#include "Qmf/QmfLibVersion.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "support/ActorTestSupport.h"
#include "support/WaitFor.h"
#include "zerer2/CTriEntropy.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <thread>

namespace {

uint32_t OnTask(std::function<uint32_t()> Fn)
{
    return RunOn(*Tri_TaskP(), std::move(Fn));
}

uint32_t StartDefault(CQmfTicker* TickerP = nullptr)
{
    return Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), TickerP, nullptr, false);
}

// Every test leaves the process without a task.
struct TriTaskTest : ::testing::Test
{
    void TearDown() override { EXPECT_EQ(Tri_Stop(), 0u); }
};

TEST_F(TriTaskTest, ASecondStartChangesNothing)
{
    const uint32_t Actors = CQmfActor::InstanceCount();
    ASSERT_EQ(StartDefault(), 0u);
    CTriTask* TaskP = Tri_TaskP();
    ASSERT_NE(TaskP, nullptr);
    EXPECT_EQ(TaskP->RunState(), RunRunning);
    EXPECT_STREQ(TaskP->NameP(), "ZerER");
    EXPECT_EQ(Tri_Start(1, 1, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, true),
              0u);
    EXPECT_EQ(Tri_TaskP(), TaskP);
    EXPECT_EQ(TaskP->MaxClients(), 5u);
    EXPECT_EQ(TaskP->thr_count(), 1u);
    EXPECT_EQ(CQmfActor::InstanceCount(), Actors + 1);
}

TEST_F(TriTaskTest, StopRunsTheCommandsStillQueued)
{
    ASSERT_EQ(StartDefault(), 0u);
    std::atomic<bool> Stopping{false};
    std::atomic<int> Ran{0};
    Tri_TaskP()->Qi(new CFnCmd([&] {
        while (!Stopping)
            std::this_thread::yield();
    }));
    // More than one pass's worth, so a stop that did not wait would leave some behind.
    for (int i = 0; i < 20; ++i)
        Tri_TaskP()->Qi(new CFnCmd([&] { ++Ran; }));
    Stopping = true;
    EXPECT_EQ(Tri_Stop(), 0u);
    EXPECT_EQ(Ran, 20);
    EXPECT_EQ(Tri_TaskP(), nullptr);
}

TEST_F(TriTaskTest, RunOnTaskRunsOnTheTaskThreadAndWaits)
{
    std::atomic<int> Ran{0};
    EXPECT_EQ(Tri_RunOnTask([&] { ++Ran; }), TriRc::Stopped);
    ASSERT_EQ(StartDefault(), 0u);
    bool OnTaskThread = false;
    EXPECT_EQ(Tri_RunOnTask([&] {
                  OnTaskThread = Tri_TaskP()->InMyThread();
                  // From the task thread itself it runs at once.
                  EXPECT_EQ(Tri_RunOnTask([&] { ++Ran; }), 0u);
                  ++Ran;
              }),
              0u);
    EXPECT_TRUE(OnTaskThread);
    EXPECT_EQ(Ran, 2);
    ASSERT_EQ(Tri_Stop(), 0u);
    EXPECT_EQ(Tri_RunOnTask([&] { ++Ran; }), TriRc::Stopped);
    EXPECT_EQ(Ran, 2);
}

class TriWithoutTask : public TriTaskTest, public ::testing::WithParamInterface<NotRunningCase>
{
};

TEST_P(TriWithoutTask, ProcessWideOperationsFailSafely)
{
    if (GetParam().StartAndStop) {
        ASSERT_EQ(StartDefault(), 0u);
        Tri_TaskP()->ClientInc(nullptr);
        ASSERT_EQ(Tri_Stop(), 0u);
    }
    EXPECT_EQ(Tri_TaskP(), nullptr);
    EXPECT_EQ(Tri_ClientCount(), 0u);
    EXPECT_EQ(Tri_CurrentTime(), 0u);
    EXPECT_EQ(Tri_Ssl("cert.pem", "key.pem"), TriRc::Stopped);
    EXPECT_EQ(Tri_Stop(), 0u);
    // A stop without a task leaves the ACE start count alone.
    EXPECT_TRUE(QmfStartAce(0, 0, false));
    EXPECT_TRUE(QmfStopAce());
}

INSTANTIATE_TEST_SUITE_P(When, TriWithoutTask,
                         ::testing::Values(NotRunningCase{"BeforeStart", false},
                                           NotRunningCase{"AfterStop", true}),
                         NotRunningCaseName);

TEST_F(TriTaskTest, ClientCountFollowsClientsAndIsNotLimited)
{
    ASSERT_EQ(StartDefault(), 0u);
    CTriTask* TaskP = Tri_TaskP();
    for (int i = 0; i < 7; ++i)
        TaskP->ClientInc(nullptr);
    EXPECT_EQ(Tri_ClientCount(), 7u);
    TaskP->ClientDec(nullptr);
    TaskP->ServerInc();
    EXPECT_EQ(Tri_ClientCount(), 6u);
    EXPECT_EQ(TaskP->ServerCount(), 1u);
}

// A stand-in transport object that records the thread it was destroyed on.
class CStandIn
{
public:
    explicit CStandIn(std::atomic<pthread_t>* WhereP, std::atomic<int>* DeadP)
        : m_WhereP(WhereP), m_DeadP(DeadP)
    {
    }
    virtual ~CStandIn()
    {
        m_WhereP->store(pthread_self());
        ++*m_DeadP;
    }

private:
    std::atomic<pthread_t>* m_WhereP;
    std::atomic<int>* m_DeadP;
};

TEST_F(TriTaskTest, DeleteFromACallerThreadDestroysOnTheTaskThreadLater)
{
    ASSERT_EQ(StartDefault(), 0u);
    CTriTask* TaskP = Tri_TaskP();
    pthread_t TaskThread{};
    OnTask([&] {
        TaskThread = pthread_self();
        return 0u;
    });
    CGate Gate;
    TaskP->Qi(new CFnCmd([&] { Gate.Pass(); }));
    ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
    std::atomic<pthread_t> Where{};
    std::atomic<int> Dead{0};
    TaskP->Delete(new CStandIn(&Where, &Dead));
    EXPECT_EQ(Dead, 0);
    Gate.Open();
    ASSERT_TRUE(WaitFor([&] { return Dead == 1; }));
    EXPECT_TRUE(pthread_equal(Where.load(), TaskThread));

    // On the task thread the object goes at once.
    EXPECT_EQ(OnTask([&] {
                  TaskP->Delete(new CStandIn(&Where, &Dead));
                  return static_cast<uint32_t>(Dead.load());
              }),
              2u);
}

TEST(CTriTask, ADeleteRefusedByAStoppedTaskIsCarriedOutAtOnce)
{
    AceScope Ace;
    CTriTask Task(65536, 1, 1, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
    ASSERT_EQ(Task.Startup(), 0u);
    ASSERT_EQ(Task.Shutdown(true), 0u);
    std::atomic<pthread_t> Where{};
    std::atomic<int> Dead{0};
    Task.Delete(new CStandIn(&Where, &Dead));
    EXPECT_EQ(Dead, 1);
    EXPECT_TRUE(pthread_equal(Where.load(), pthread_self()));
}

TEST_F(TriTaskTest, TheOwnTickerCountsSecondsOfTheSystemClock)
{
    ASSERT_EQ(StartDefault(), 0u);
    ASSERT_TRUE(WaitFor([] { return Tri_CurrentTime() != 0; }));
    const uint32_t First = Tri_CurrentTime();
    const uint32_t Now = static_cast<uint32_t>(time(nullptr));
    EXPECT_GE(First, Now - 1);
    EXPECT_LE(First, Now + 2);
    EXPECT_TRUE(WaitFor([&] { return Tri_CurrentTime() >= First + 2; }, std::chrono::seconds(6)));
}

class CTaskTimer : public CQmfMitMMapHandler
{
public:
    void HandleTimeout(uint32_t IntervalNum) override
    {
        m_At = IntervalNum;
        m_OnTask = Tri_TaskP()->InMyThread();
    }
    void HandleCancel() override { ++m_Cancelled; }
    std::atomic<uint32_t> m_At{0};
    std::atomic<bool> m_OnTask{false};
    std::atomic<int> m_Cancelled{0};
};

TEST_F(TriTaskTest, AGivenTickerDrivesTheTaskTimers)
{
    AceScope Ace; // the caller's ticker is an ACE thread: ACE outlives it
    CQmfManualTime Clock(ACE_Time_Value(1000));
    CQmfTicker Ticker(&Clock, QmfCreateMallocPool(0, false, "fast"), 10, "Manual");
    ASSERT_EQ(StartDefault(&Ticker), 0u);
    EXPECT_EQ(Tri_TaskP()->TickerP(), &Ticker);
    ASSERT_TRUE(WaitFor([&] { return Tri_CurrentTime() == 100001 && Ticker.Waiting(); }));
    CTaskTimer Due, Never;
    ASSERT_EQ(OnTask([&] {
                  return (Tri_TaskP()->ScheduleMit(&Due, Tri_CurrentTime() + 3) ? 1u : 0u) +
                         (Tri_TaskP()->ScheduleMit(&Never, 1u << 31) ? 1u : 0u);
              }),
              2u);
    // Three 10 ms ticks of the given clock.
    Clock.AdvanceTo(ACE_Time_Value(1000, 40000));
    ASSERT_TRUE(WaitFor([&] { return Due.m_At != 0; }));
    EXPECT_EQ(Due.m_At, 100004u);
    EXPECT_TRUE(Due.m_OnTask);
    // Timers still pending when the task is destroyed are cancelled.
    ASSERT_EQ(Tri_Stop(), 0u);
    EXPECT_EQ(Never.m_Cancelled, 1);
    EXPECT_EQ(Due.m_Cancelled, 0);
}

TEST_F(TriTaskTest, AFastRealTimeTickerMakesTimeRunQuickly)
{
    AceScope Ace;
    CQmfTicker Fast(nullptr, QmfCreateMallocPool(0, false, "fast"), 10, "Fast");
    ASSERT_EQ(StartDefault(&Fast), 0u);
    ASSERT_TRUE(WaitFor([] { return Tri_CurrentTime() != 0; }));
    const uint32_t First = Tri_CurrentTime();
    EXPECT_TRUE(WaitFor([&] { return Tri_CurrentTime() - First >= 20; }, std::chrono::seconds(5)));
    // The task goes before its ticker does.
    EXPECT_EQ(Tri_Stop(), 0u);
}

class CInitProbe : public CTriCbThreadInit
{
public:
    void operator()() const override { m_Thread = pthread_self(); }
    mutable std::atomic<pthread_t> m_Thread{};
};

class CFiniProbe : public CTriCbThreadFini
{
public:
    void operator()() const override { ++m_Calls; }
    mutable std::atomic<int> m_Calls{0};
};

TEST_F(TriTaskTest, CallbacksRunOnTheTaskThreadAndTheMonitorSeesTheTask)
{
    CInitProbe Init;
    CFiniProbe Fini;
    CQmfActorMonitor Monitor;
    ASSERT_EQ(Tri_Start(5, 5, &Init, &Fini, TQmfRef<CQmfLogSink>(), nullptr, &Monitor, true), 0u);
    pthread_t TaskThread{};
    OnTask([&] {
        TaskThread = pthread_self();
        return 0u;
    });
    EXPECT_TRUE(pthread_equal(Init.m_Thread.load(), TaskThread));
    EXPECT_EQ(Fini.m_Calls, 0);
    EXPECT_EQ(Monitor.PongsLeft(), 1u);
    Monitor.Ping();
    EXPECT_TRUE(WaitFor([&] { return Monitor.PongsLeft() == 0; }));
    ASSERT_EQ(Tri_Stop(), 0u);
    EXPECT_EQ(Fini.m_Calls, 1);
    EXPECT_EQ(Monitor.PongsLeft(), 0u);
}

TEST_F(TriTaskTest, TheTaskPoolFitsEverythingTheTaskAllocates)
{
    ASSERT_EQ(StartDefault(), 0u);
    CTriTask* TaskP = Tri_TaskP();
    const uint32_t BufSize = CTriTask::PoolBufSize();
    EXPECT_GE(BufSize, 64u);
    EXPECT_GE(BufSize, CQmfTicker::BufPoolSize());
    const CQmfPool::Status* StatusP = TaskP->PoolP()->StatusP();
    EXPECT_STREQ(StatusP->Name, "ZerER");
    EXPECT_EQ(StatusP->MaxChunk, BufSize);
    EXPECT_EQ(StatusP->TotalSpace, (2097152 / BufSize) * BufSize);
    EXPECT_EQ(CTriTask::WorkSize(), 65536u);
    EXPECT_NE(TaskP->WorkP(), nullptr);
}

TEST_F(TriTaskTest, TheEntropyGathererFillsItsPoolAndStopsItsFastTimer)
{
    ASSERT_EQ(StartDefault(), 0u);
    CTriTask* TaskP = Tri_TaskP();
    ASSERT_TRUE(WaitFor([&] { return OnTask([&] { return TaskP->EntropyP() ? 1u : 0u; }) == 1; }));
    EXPECT_EQ(OnTask([&] {
                  CTriEntropy* EntropyP = TaskP->EntropyP();
                  if (EntropyP->FastTimerId() == -1 || EntropyP->SeedTimerId() == -1) return 1u;
                  while (EntropyP->FilledBits() < CTriEntropy::PoolBits)
                      EntropyP->BuildEntropyA();
                  if (EntropyP->FastTimerId() != -1) return 2u;
                  uint32_t Before[4];
                  std::copy(EntropyP->PoolWords(), EntropyP->PoolWords() + 4, Before);
                  TaskP->KickEntropy();
                  return std::equal(Before, Before + 4, EntropyP->PoolWords()) ? 3u : 0u;
              }),
              0u);
}

TEST_F(TriTaskTest, StopOnTheTaskThreadIsRefused)
{
    ASSERT_EQ(StartDefault(), 0u);
    EXPECT_EQ(OnTask([] { return Tri_Stop(); }), TriRc::Deadlock);
    EXPECT_NE(Tri_TaskP(), nullptr);
}

// Drops root and any real-time allowance, then starts the transport; the exit code says how far
// it got.
void StartTransportAsOrdinaryUser()
{
    BecomeOrdinaryUser();
    StartDefault();
    if (!Tri_TaskP() || Tri_TaskP()->RunState() != RunRunning) _exit(3);
    if (Tri_Stop() != 0) _exit(4);
    _exit(0);
}

TEST(TriStartDeathTest, ARefusedRealTimePriorityStillStartsTheTask)
{
    EXPECT_EXIT(StartTransportAsOrdinaryUser(), ::testing::ExitedWithCode(0),
                "ZerER: thread priority");
}

TEST(TriLibVersionDeathTest, AMismatchAbortsWithTheLibraryName)
{
    TriLibVersionCheckCascade();
    EXPECT_EQ(TriLibVersion(), 14u);
    EXPECT_EQ(QmfLibVersion(), 2u);
    EXPECT_DEATH(QmfLibVersionCheck("Qmf", 3, 2), "Library Version Mismatch on 'Qmf'");
}

} // namespace
