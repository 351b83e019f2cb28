// The single-thread actor: ordering, refusal, start/stop protocol, inbox wake-ups and the
// bounded dispatch per event-loop pass.
#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/CQmfThreadPriority.h"
#include "Qmf/QmfResultCodes.h"
#include "support/ActorTestSupport.h"
#include "support/WaitFor.h"

#include <ace/Reactor.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Exercises a single-thread actor through posting, refusal, shutdown, timers, socket handlers and
// scheduling priority. Two tools make the timing predictable: a gate command holds the actor's
// thread so that the inbox can be filled behind it, and RunOn() posts a command, waits for its
// result and so also acts as a barrier for what was posted earlier. Commands capture the tests'
// locals by reference, so those locals have to outlive them. An actor accepts posts only between
// its start and its stop, which is why tests check the start before they post.
class CFnSyncCmd : public CQmfSyncCmd
{
public:
    explicit CFnSyncCmd(std::function<uint32_t()> Fn) : m_Fn(std::move(Fn)) {}

protected:
    uint32_t Run() override { return m_Fn(); }

private:
    std::function<uint32_t()> m_Fn;
};

// Returns the function's own result, or TriRc::Stopped if the actor will not run it. The local
// reference keeps the command alive until the wait is over, whatever the actor does with its own.
// Call it from the actor's thread and the function runs at once.
uint32_t RunOn(CQmfActor& Actor, std::function<uint32_t()> Fn)
{
    TQmfRef<CFnSyncCmd> CmdP(new CFnSyncCmd(std::move(Fn)));
    return CmdP->PostAndWait(Actor);
}

// As a fixture member the scope is set up before each test body and torn down after it, so actors
// local to a body are gone before the scope ends.
struct ActorTest : ::testing::Test
{
    AceScope Ace;
};

TEST_F(ActorTest, CommandsRunInPostingOrderOnTheActorThread)
{
    CQmfActor1 Actor("Order");
    ASSERT_EQ(Actor.Startup(), 0u);
    CGate Gate;
    std::vector<int> Order;
    std::atomic<int> OnActorThread{0};
    // Holds the thread inside a command. Without it the actor could take the next three before the
    // inbox length is checked.
    Actor.Qi(new CFnCmd([&] { Gate.Pass(); }));
    ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
    for (int i = 1; i <= 3; ++i) {
        Actor.Qi(new CFnCmd([&, i] {
            Order.push_back(i);
            if (Actor.InMyThread()) ++OnActorThread;
        }));
    }
    // The command being executed is no longer counted, only the three waiting behind it.
    EXPECT_EQ(Actor.QLen(), 3u);
    EXPECT_FALSE(Actor.InMyThread());
    Gate.Open();
    // An empty inbox alone doesn't prove that the last command has finished, so its effect is
    // awaited as well.
    ASSERT_TRUE(WaitFor([&] { return Actor.QLen() == 0 && OnActorThread == 3; }));
    EXPECT_EQ(RunOn(Actor, [&] { return static_cast<uint32_t>(Order.size()); }), 3u);
    EXPECT_EQ(Order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActorTest, EachPostersCommandsKeepTheirOrderUnderConcurrentPosting)
{
    CQmfActor1 Actor("Posters");
    ASSERT_EQ(Actor.Startup(), 0u);
    constexpr int Posters = 4, PerPoster = 20000;
    // Only the actor's thread appends here, so the four posters need no lock; the test reads the
    // lists after the barrier below.
    std::vector<std::vector<int>> Seen(Posters);
    std::vector<std::thread> Threads;
    for (int p = 0; p < Posters; ++p) {
        Threads.emplace_back([&, p] {
            for (int i = 0; i < PerPoster; ++i)
                ASSERT_EQ(Actor.Qi(new CFnCmd([&, p, i] { Seen[p].push_back(i); })), 0u);
        });
    }
    for (auto& T : Threads)
        T.join();
    // Runs behind every command posted above.
    RunOn(Actor, [] { return 0u; });
    for (int p = 0; p < Posters; ++p) {
        ASSERT_EQ(Seen[p].size(), static_cast<size_t>(PerPoster));
        EXPECT_TRUE(std::is_sorted(Seen[p].begin(), Seen[p].end()));
    }
}

struct RefusalCase
{
    const char* Name;
    bool StartAndStop;
};

class ActorRefusal : public ActorTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ActorRefusal, PostingToANonRunningActorDestroysTheCommandUnexecuted)
{
    CQmfActor1 Actor("Refuse");
    if (GetParam().StartAndStop) {
        ASSERT_EQ(Actor.Startup(), 0u);
        ASSERT_EQ(Actor.Shutdown(true), 0u);
        ASSERT_EQ(Actor.RunState(), RunStopped);
    } else {
        ASSERT_EQ(Actor.RunState(), RunIdle);
    }
    std::atomic<int> Destroyed{0};
    std::atomic<int> Ran{0};
    // Qi() takes over the bare pointer and the refusal destroys the command, so CmdP must not be
    // used afterwards. The outside counter shows what happened.
    CFnCmd* CmdP = new CFnCmd([&] { ++Ran; }, &Destroyed);
    EXPECT_EQ(Actor.Qi(CmdP), TriRc::Stopped);
    EXPECT_EQ(Destroyed, 1);
    EXPECT_EQ(Ran, 0);

    // With a reference held, the refused command survives and can be asked how it was discarded
    // and with which code.
    TQmfRef<CFnCmd> HeldP(new CFnCmd(nullptr));
    EXPECT_EQ(Actor.Qi(HeldP), TriRc::Stopped);
    EXPECT_EQ(HeldP->m_Discarded, 1);
    EXPECT_EQ(HeldP->m_DiscardRc, TriRc::Stopped);
    EXPECT_FALSE(HeldP->IsInQ());
    EXPECT_EQ(Actor.QLen(), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, ActorRefusal,
                         ::testing::Values(RefusalCase{"Idle", false},
                                           RefusalCase{"Stopped", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ActorTest, SynchronousWaitsEndWithStoppedWhenTheActorWillNotRunTheCommand)
{
    CQmfActor1 Actor("Sync");
    // Nothing serves an actor that has not been started, so the wait must end with a refusal
    // instead of hanging.
    EXPECT_EQ(RunOn(Actor, [] { return 7u; }), TriRc::Stopped);
    ASSERT_EQ(Actor.Startup(), 0u);
    EXPECT_EQ(RunOn(Actor, [] { return 7u; }), 7u);
    // On the actor's own thread the command runs at once instead of waiting on itself.
    EXPECT_EQ(
        RunOn(Actor, [&] { return RunOn(Actor, [&] { return Actor.InMyThread() ? 9u : 1u; }); }),
        9u);
    ASSERT_EQ(Actor.Shutdown(true), 0u);
    EXPECT_EQ(RunOn(Actor, [] { return 7u; }), TriRc::Stopped);
}

TEST_F(ActorTest, CommandsStillQueuedWhenTheThreadEndsAreDiscardedAndWaitsEnd)
{
    std::atomic<int> Destroyed{0};
    // Declared outside the actor's block, so the commands and their counters can be examined after
    // the actor is gone.
    std::vector<TQmfRef<CFnCmd>> Cmds;
    std::atomic<uint32_t> SyncResult{0};
    std::thread Waiter;
    {
        CQmfActor1 Actor("Leftover");
        ASSERT_EQ(Actor.Startup(), 0u);
        CGate Gate;
        Actor.Qi(new CFnCmd([&] { Gate.Pass(); }));
        ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
        for (int i = 0; i < 10; ++i) {
            Cmds.emplace_back(new CFnCmd(nullptr, &Destroyed));
            Actor.Qi(Cmds.back());
        }
        Waiter = std::thread([&] { SyncResult = RunOn(Actor, [] { return 0u; }); });
        // Ten held commands and the synchronous one make 11; the gate command is already running.
        // Waiting for this count puts the synchronous command last in the inbox before the stop is
        // requested.
        ASSERT_TRUE(WaitFor([&] { return Actor.QLen() == 11; }));
        // The stop has to be asynchronous: the thread is still held at the gate, which opens only
        // on the next line.
        EXPECT_EQ(Actor.Shutdown(false), 0u);
        Gate.Open();
        // The waiter uses the actor, so it has to finish before the actor is destroyed at the end
        // of the block.
        Waiter.join();
        EXPECT_EQ(Actor.Shutdown(true), 0u);
    }
    // The pass that ran the gate may run four more; the rest are discarded, never lost.
    int Executed = 0;
    for (auto& CmdP : Cmds) {
        // Each command is either executed or discarded, exactly once, so the sum is 1 with neither
        // losses nor repeats.
        EXPECT_EQ(CmdP->m_Executed + CmdP->m_Discarded, 1);
        if (CmdP->m_Discarded) {
            EXPECT_EQ(CmdP->m_DiscardRc, TriRc::Stopped);
        }
        EXPECT_FALSE(CmdP->IsInQ());
        Executed += CmdP->m_Executed;
    }
    EXPECT_LE(Executed, 4);
    // The synchronous command is twelfth in line, counting the gate, and a pass runs at most five,
    // so it is among those discarded.
    EXPECT_EQ(SyncResult, TriRc::Stopped);
    // The held references were the last ones, so dropping them destroys all ten commands.
    Cmds.clear();
    EXPECT_EQ(Destroyed, 10);
}

TEST_F(ActorTest, StartupTwiceReturnsZeroWithOneThread)
{
    CQmfActor1 Actor("Twice");
    ASSERT_EQ(Actor.Startup(), 0u);
    pthread_t ThreadA{}, ThreadB{};
    RunOn(Actor, [&] {
        ThreadA = pthread_self();
        return 0u;
    });
    // A running actor accepts another start as a success without creating a thread; comparing
    // thread identities from before and after shows that the first one still serves.
    EXPECT_EQ(Actor.Startup(), 0u);
    EXPECT_EQ(Actor.thr_count(), 1u);
    RunOn(Actor, [&] {
        ThreadB = pthread_self();
        return 0u;
    });
    EXPECT_TRUE(pthread_equal(ThreadA, ThreadB));
    EXPECT_EQ(Actor.RunState(), RunRunning);
}

TEST_F(ActorTest, AsynchronousShutdownFromAnotherThreadReturnsAtOnce)
{
    CQmfActor1 Actor("Async");
    ASSERT_EQ(Actor.Startup(), 0u);
    CGate Gate;
    Actor.Qi(new CFnCmd([&] { Gate.Pass(); }));
    ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
    // The thread is held inside a command, so only a call that does not wait can return here.
    EXPECT_EQ(Actor.Shutdown(false), 0u);
    // The thread cannot leave its loop while the gate holds it, so the state is not yet
    // RunStopped.
    EXPECT_EQ(Actor.RunState(), RunStopping);
    Gate.Open();
    EXPECT_TRUE(WaitFor([&] { return Actor.RunState() == RunStopped; }, std::chrono::seconds(5)));
    // Stopping an actor that has already stopped is also a success, and the thread count is read
    // only after this waiting call.
    EXPECT_EQ(Actor.Shutdown(true), 0u);
    EXPECT_EQ(Actor.thr_count(), 0u);
}

TEST_F(ActorTest, SynchronousShutdownOnTheActorsOwnThreadDoesNotWait)
{
    CQmfActor1 Actor("OwnStop");
    ASSERT_EQ(Actor.Startup(), 0u);
    // 99 marks a result never written, since a successful shutdown returns 0.
    std::atomic<uint32_t> Rc{99}, StateAtReturn{99};
    Actor.Qi(new CFnCmd([&] {
        // Waiting here would mean the thread waits for its own end, so the call only requests the
        // stop and returns. The loop ends after this command is done.
        Rc = Actor.Shutdown(true);
        StateAtReturn = Actor.RunState();
    }));
    ASSERT_TRUE(WaitFor([&] { return Actor.RunState() == RunStopped; }, std::chrono::seconds(5)));
    EXPECT_EQ(Rc, 0u);
    EXPECT_EQ(StateAtReturn, RunStopping);
}

TEST_F(ActorTest, SynchronousShutdownFromAnotherThreadWaitsForTheThread)
{
    CQmfActor1 Actor("SyncStop");
    // Stopping an idle actor succeeds and doesn't use it up, as the start that follows shows.
    EXPECT_EQ(Actor.Shutdown(true), 0u);
    ASSERT_EQ(Actor.Startup(), 0u);
    EXPECT_EQ(Actor.Shutdown(true), 0u);
    EXPECT_EQ(Actor.RunState(), RunStopped);
    EXPECT_EQ(Actor.thr_count(), 0u);
    // After a run has ended the actor stays stopped; another start is an error, not a restart.
    EXPECT_EQ(Actor.Startup(), QmfActorStateFailure);
}

TEST_F(ActorTest, RunInlineServesOnTheCallingThread)
{
    CQmfActor1 Actor("Inline");
    std::atomic<bool> RanHere{false};
    // RunInline() turns the calling thread into the actor's thread and returns only when the actor
    // stops, so it needs a thread of its own here.
    std::thread Runner([&] { Actor.RunInline(); });
    // A post made before the loop runs would be refused, and the runner would then never be told
    // to stop.
    ASSERT_TRUE(WaitFor([&] { return Actor.RunState() == RunRunning; }));
    Actor.Qi(new CFnCmd([&] {
        RanHere = Actor.InMyThread();
        // Requested from inside a command, this ends the loop, lets RunInline() return and makes
        // the join below possible.
        Actor.Shutdown(false);
    }));
    Runner.join();
    EXPECT_TRUE(RanHere);
    EXPECT_EQ(Actor.RunState(), RunStopped);
    EXPECT_EQ(Actor.RunInline(), QmfActorStateFailure);
}

TEST_F(ActorTest, SelfPostingNeverBlocksAndKeepsOrder)
{
    CQmfActor1 Actor("SelfPost");
    ASSERT_EQ(Actor.Startup(), 0u);
    constexpr int Count = 100000;
    std::vector<int> Order;
    Order.reserve(Count);
    std::atomic<bool> PosterDone{false};
    // The poster is also the only consumer. An inbox that made posters wait for room would lock up
    // here, as nothing could empty it during the loop.
    Actor.Qi(new CFnCmd([&] {
        for (int i = 0; i < Count; ++i)
            Actor.Qi(new CFnCmd([&, i] { Order.push_back(i); }));
        PosterDone = true;
    }));
    // The barrier may be posted only once all self-posted commands are queued; sent earlier, it
    // would land among them and the count could fall short.
    ASSERT_TRUE(WaitFor([&] { return PosterDone.load(); }));
    RunOn(Actor, [] { return 0u; });
    ASSERT_EQ(Order.size(), static_cast<size_t>(Count));
    EXPECT_TRUE(std::is_sorted(Order.begin(), Order.end()));
}

TEST_F(ActorTest, ABusyActorIsWokenOnceHoweverManyCommandsArePosted)
{
    CQmfActor1 Actor("Wakeups");
    ASSERT_EQ(Actor.Startup(), 0u);
    CGate Gate;
    Actor.Qi(new CFnCmd([&] { Gate.Pass(); }));
    ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
    // Read while the gate is held, so the gate command's own wake-up is already included. The
    // 50000 posts that follow may then add just one.
    const uint64_t Before = Actor.InboxWakeups();
    std::atomic<int> Ran{0};
    for (int i = 0; i < 50000; ++i)
        Actor.Qi(new CFnCmd([&] { ++Ran; }));
    // Only the post that found the inbox empty sent a wake-up.
    EXPECT_EQ(Actor.InboxWakeups(), Before + 1);
    Gate.Open();
    ASSERT_TRUE(WaitFor([&] { return Ran == 50000; }));
    // The backlog is drained without further wake-ups.
    EXPECT_EQ(Actor.InboxWakeups(), Before + 1);
}

// A handler whose handle stays readable: the reactor calls it once in every pass.
class CAlwaysReady : public ACE_Event_Handler
{
public:
    explicit CAlwaysReady(std::atomic<int>* ExecutedP) : m_ExecutedP(ExecutedP)
    {
        if (pipe(m_Fds) != 0) ADD_FAILURE() << "pipe";
        const char Byte = 1;
        // The byte is never read, which keeps the read end of the pipe ready in every pass.
        if (write(m_Fds[1], &Byte, 1) != 1) ADD_FAILURE() << "write";
    }
    ~CAlwaysReady() override
    {
        ::close(m_Fds[0]);
        ::close(m_Fds[1]);
    }
    ACE_HANDLE get_handle() const override { return m_Fds[0]; }
    int handle_input(ACE_HANDLE) override
    {
        // The difference to the last call is the number of commands run between two passes: from
        // 10 to 15 executed gives a gap of 5. The largest gap is what the test limits.
        const int Now = m_ExecutedP->load();
        m_MaxGap = std::max(m_MaxGap, Now - m_Last);
        m_Last = Now;
        ++m_Passes;
        // Zero keeps the handler registered; ACE would remove it on -1.
        return 0;
    }

    // Plain integers are enough because the reactor calls the handler on the actor's thread, and
    // the test reads them through a command on that same thread.
    int m_MaxGap = 0;
    int m_Last = 0;
    int m_Passes = 0;

private:
    int m_Fds[2];
    std::atomic<int>* m_ExecutedP;
};

TEST_F(ActorTest, AFloodOfCommandsRunsAtMostFivePerPassAndDoesNotStarveSockets)
{
    CQmfActor1 Actor("Bounded");
    ASSERT_EQ(Actor.Startup(), 0u);
    std::atomic<int> Executed{0};
    CAlwaysReady Ready(&Executed);
    // The actor accepts handlers only on its own thread, so registration travels as a command and
    // its success comes back as 1.
    ASSERT_EQ(RunOn(Actor,
                    [&] {
                        return Actor.RegisterHandler(&Ready, ACE_Event_Handler::READ_MASK) ? 1u
                                                                                           : 0u;
                    }),
              1u);
    CGate Gate;
    // Holding the thread lets the whole flood pile up first, so the limit per pass is tested
    // against a full inbox.
    Actor.Qi(new CFnCmd([&] { Gate.Pass(); }));
    ASSERT_TRUE(WaitFor([&] { return Gate.Entered(); }));
    constexpr int Flood = 2000;
    for (int i = 0; i < Flood; ++i)
        Actor.Qi(new CFnCmd([&] { ++Executed; }));
    // Self-posted commands are bounded the same way.
    Actor.Qi(new CFnCmd([&] {
        for (int i = 0; i < Flood; ++i)
            Actor.Qi(new CFnCmd([&] { ++Executed; }));
    }));
    Gate.Open();
    ASSERT_TRUE(WaitFor([&] { return Executed == 2 * Flood; }));
    int MaxGap = 0, Passes = 0;
    // Ready is destroyed before Actor, being declared later, so it must leave the reactor first.
    // Reading its counters in the same command keeps them from changing in between.
    RunOn(Actor, [&] {
        MaxGap = Ready.m_MaxGap;
        Passes = Ready.m_Passes;
        return Actor.RemoveHandler(&Ready, ACE_Event_Handler::READ_MASK) ? 0u : 1u;
    });
    // A gap above zero proves that commands did run between calls of the handler; otherwise the
    // upper limit would hold trivially.
    EXPECT_GT(MaxGap, 0);
    EXPECT_LE(MaxGap, 5);
    // 4000 commands at no more than 5 per pass need at least 4000 / 5 = 800 passes.
    EXPECT_GE(Passes, 2 * Flood / 5);
}

class CTimerProbe : public ACE_Event_Handler
{
public:
    int handle_timeout(const ACE_Time_Value&, const void* ArgP) override
    {
        m_ArgP = ArgP;
        m_OnActor = m_ActorP->InMyThread();
        // Counted last, so a test that sees a firing also finds the argument and thread check of a
        // completed call.
        ++m_Fired;
        return 0;
    }
    // Has to be set before a timer is scheduled, because the timeout handler uses it unchecked.
    CQmfActor1* m_ActorP = nullptr;
    std::atomic<const void*> m_ArgP{nullptr};
    std::atomic<bool> m_OnActor{false};
    std::atomic<int> m_Fired{0};
};

TEST_F(ActorTest, ReactorAccessWorksOnlyOnTheActorThreadWhileRunning)
{
    CQmfActor1 Actor("Reactor");
    CTimerProbe Probe;
    Probe.m_ActorP = &Actor;
    EXPECT_EQ(Actor.ScheduleTimer(&Probe, nullptr, 1, 0), -1);
    ASSERT_EQ(Actor.Startup(), 0u);
    // The actor is running now, but the test calls from a foreign thread, so the reactor calls are
    // still refused.
    EXPECT_EQ(Actor.ScheduleTimer(&Probe, nullptr, 1, 0), -1);
    EXPECT_FALSE(Actor.RegisterHandler(&Probe, ACE_Event_Handler::READ_MASK));
    EXPECT_FALSE(Actor.CancelTimer(0));

    int Tag = 0;
    long Repeating = -1, Cancelled = -1;
    RunOn(Actor, [&] {
        Repeating = Actor.ScheduleTimer(&Probe, &Tag, 1, 1);
        // The long delay keeps this timer pending for the whole test, so it can be cancelled
        // before it fires.
        Cancelled = Actor.ScheduleTimer(&Probe, nullptr, 60000, 0);
        return 0u;
    });
    ASSERT_NE(Repeating, -1);
    ASSERT_NE(Cancelled, -1);
    // Three firings show that the timer repeats; a single one would not.
    ASSERT_TRUE(WaitFor([&] { return Probe.m_Fired >= 3; }));
    EXPECT_EQ(Probe.m_ArgP.load(), &Tag);
    EXPECT_TRUE(Probe.m_OnActor);
    // Each cancel has its own bit: 1 for the repeating timer, 2 and 4 for the two tries on the
    // pending one. The result 3 is 1 + 2, so a timer already cancelled reports failure.
    EXPECT_EQ(RunOn(Actor,
                    [&] {
                        return (Actor.CancelTimer(Repeating) ? 1u : 0u) +
                               (Actor.CancelTimer(Cancelled) ? 2u : 0u) +
                               (Actor.CancelTimer(Cancelled) ? 4u : 0u);
                    }),
              3u);
    ASSERT_EQ(Actor.Shutdown(true), 0u);
    EXPECT_EQ(Actor.ScheduleTimer(&Probe, nullptr, 1, 0), -1);
}

// Reports the calling thread's scheduling policy.
uint32_t PolicyOf(CQmfActor& Actor)
{
    return RunOn(Actor, [] {
        // If the query fails, -1 remains and is returned as 4294967295, which matches neither
        // policy the tests accept.
        int Policy = -1;
        sched_param Param{};
        pthread_getschedparam(pthread_self(), &Policy, &Param);
        return static_cast<uint32_t>(Policy);
    });
}

// Drops root and any real-time allowance, then starts a real-time actor; the exit code says
// how far it got.
void StartAsOrdinaryUser(long Flags, long Priority)
{
    // Root could use real-time scheduling despite the limit below, so its rights go first. This
    // cannot be undone, which is why the function runs in the separate process of an exit test.
    if (getuid() == 0 && setuid(65534) != 0) _exit(2);
    // Zero for both the soft and the hard limit; lowering them needs no privilege, so it works
    // after the change of user.
    rlimit NoRt{0, 0};
    setrlimit(RLIMIT_RTPRIO, &NoRt);
    CQmfActor1 Actor("Refused", Flags, Priority);
    if (Actor.Startup() != 0) _exit(3);
    if (PolicyOf(Actor) != SCHED_OTHER) _exit(4);
    if (Actor.Shutdown(true) != 0) _exit(5);
    // Ends the process at once, without destructors or exit handlers, so the code given here is
    // what the test sees.
    _exit(0);
}

TEST_F(ActorTest, ARefusedRealTimePriorityFallsBackToDefaultScheduling)
{
    const long FifoFlags = CQmfThreadPriority::FifoThreadFlags;
    const long Priority = CQmfThreadPriority::FromHighest(ACE_SCHED_FIFO, 4);
    // Wherever real-time priorities are allowed, the actor gets the one it asked for.
    {
        CQmfActor1 Actor("Fifo", FifoFlags, Priority);
        ASSERT_EQ(Actor.Startup(), 0u);
        const uint32_t Policy = PolicyOf(Actor);
        // Either policy is right, as it depends on the rights of the user running the tests.
        EXPECT_TRUE(Policy == SCHED_FIFO || Policy == SCHED_OTHER) << Policy;
    }
    // An ordinary user without a real-time allowance is refused: the actor still runs.
    EXPECT_EXIT(StartAsOrdinaryUser(FifoFlags, Priority), ::testing::ExitedWithCode(0),
                "priority .* refused");
}

} // namespace
