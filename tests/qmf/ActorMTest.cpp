// The multi-thread actor: every command runs once on one of its threads, and the stop wakes
// threads blocked on the inbox.
#include "Qmf/CQmfActorM.h"
#include "Qmf/QmfResultCodes.h"
#include "support/ActorTestSupport.h"
#include "support/QmfAssertDeath.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// Runs a four-thread actor from start to stop and records which threads served it, then checks two
// misuses that must end in a fault. The init hook collects thread names and numbers under a mutex,
// and the fini hook counts the threads that leave. The test compares these records only after
// Shutdown() has returned, when no service thread adds to them. Posting 20000 commands from one
// outside thread spreads the work over the actor's threads.
class CCountingActorM : public CQmfActorM
{
public:
    explicit CCountingActorM(uint32_t Threads) : CQmfActorM("Multi", Threads) {}
    // Service threads call the overrides and fill the members below, so they must have ended
    // before those members are destroyed.
    ~CCountingActorM() override { Shutdown(); }
    void ServiceThreadInit(uint32_t Number) override
    {
        // Linux limits a thread name to 16 bytes including the terminator, so this buffer holds
        // the longest one.
        char Name[16] = {};
        pthread_getname_np(pthread_self(), Name, sizeof(Name));
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Names.insert(Name);
        m_Numbers.insert(Number);
    }
    void ServiceThreadFini(uint32_t) override { ++m_Finished; }

    std::mutex m_Mutex;
    std::set<std::string> m_Names;
    std::set<uint32_t> m_Numbers;
    std::atomic<int> m_Finished{0};
};

TEST(CQmfActorM, CommandsRunOnceEachOnTheActorsThreads)
{
    AceScope Ace;
    CCountingActorM Actor(4);
    ASSERT_EQ(Actor.Startup(), 0u);
    ASSERT_EQ(Actor.RunState(), RunRunning);
    constexpr int Count = 20000;
    std::atomic<int> Ran{0}, OnActor{0};
    std::mutex Mutex;
    std::set<pthread_t> Threads;
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(Actor.Qi(new CFnCmd([&] {
            ++Ran;
            if (Actor.InOneOfMyThreads()) ++OnActor;
            std::lock_guard<std::mutex> Lock(Mutex);
            Threads.insert(pthread_self());
        })),
                  0u);
    }
    ASSERT_TRUE(WaitFor([&] { return Ran == Count; }));
    EXPECT_EQ(OnActor, Count);
    EXPECT_LE(Threads.size(), 4u);
    EXPECT_FALSE(Actor.InOneOfMyThreads());
    EXPECT_EQ(Actor.Shutdown(), 0u);
    EXPECT_EQ(Actor.RunState(), RunStopped);
    EXPECT_EQ(Actor.m_Finished, 4);
    EXPECT_EQ(Actor.m_Numbers, (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Actor.m_Names,
              (std::set<std::string>{"Multi[0]", "Multi[1]", "Multi[2]", "Multi[3]"}));
    // The reference keeps the refused command alive, so its counter can still be read after Qi().
    TQmfRef<CFnCmd> Late(new CFnCmd(nullptr));
    EXPECT_EQ(Actor.Qi(Late), TriRc::Stopped);
    EXPECT_EQ(Late->m_Executed, 0);
}

TEST(CQmfActorMDeathTest, TooManyThreadsAndStoppingFromOwnThreadAreFaults)
{
    AceScope Ace;
    // 33 is one more than the highest count allowed, so the constructor itself faults.
    EXPECT_QMF_ASSERT(CQmfActorM("Big", 33), "ThreadCnt <= 32");
    CQmfActorM Actor("Own", 1);
    ASSERT_EQ(Actor.Startup(), 0u);
    EXPECT_QMF_ASSERT(
        {
            std::atomic<bool> Done{false};
            Actor.Qi(new CFnCmd([&] {
                // The fault comes on the actor's thread; the posting thread spins until Done, so
                // the statement doesn't end before it.
                Actor.Shutdown();
                Done = true;
            }));
            while (!Done)
                std::this_thread::yield();
        },
        "InOneOfMyThreads\\(\\) == false");
}

} // namespace
