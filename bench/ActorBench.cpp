// Posting commands to a running single-thread actor against a plain mutex + condition-variable
// hand-off between two threads, in the same run: post-to-execute latency of one command, and
// the time to run 1,000,000 posted commands.
#include "Qmf/CQmfActor1.h"
#include "Qmf/QmfAce.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ThroughputCount = 1000000;

// The reference: a consumer thread that waits on a condition variable for heap-allocated work
// items, as a hand-written two-thread queue would.
class CHandOff
{
public:
    struct Item
    {
        virtual ~Item() = default;
        virtual void Run() = 0;
    };

    CHandOff() : m_Thread([this] { Serve(); }) {}
    ~CHandOff()
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Stop = true;
        }
        m_Cv.notify_one();
        m_Thread.join();
    }
    // Runs Fn on the consumer thread and waits for it.
    void RunOnServer(std::function<void()> Fn)
    {
        std::atomic<bool> Done{false};
        struct FnItem : Item
        {
            FnItem(std::function<void()> F, std::atomic<bool>* D) : m_F(std::move(F)), m_D(D) {}
            void Run() override
            {
                m_F();
                m_D->store(true);
            }
            std::function<void()> m_F;
            std::atomic<bool>* m_D;
        };
        Post(new FnItem(std::move(Fn), &Done));
        while (!Done)
            std::this_thread::yield();
    }
    void Post(Item* ItemP)
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Items.push_back(ItemP);
        }
        m_Cv.notify_one();
    }

private:
    void Serve()
    {
        for (;;) {
            Item* ItemP;
            {
                std::unique_lock<std::mutex> Lock(m_Mutex);
                m_Cv.wait(Lock, [this] { return m_Stop || !m_Items.empty(); });
                if (m_Items.empty()) return;
                ItemP = m_Items.front();
                m_Items.pop_front();
            }
            ItemP->Run();
            delete ItemP;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Cv;
    std::deque<Item*> m_Items;
    bool m_Stop = false;
    std::thread m_Thread;
};

// Both sides of each pair run on the same two processors, so that the pairs compare the
// hand-off and not where the scheduler happened to put the threads.
int PickCpu(int Nth)
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    sched_getaffinity(0, sizeof(Set), &Set);
    for (int Cpu = 0, Seen = 0; Cpu < CPU_SETSIZE; ++Cpu) {
        if (CPU_ISSET(Cpu, &Set) && Seen++ == Nth) return Cpu;
    }
    return -1;
}

void PinTo(int Cpu)
{
    if (Cpu < 0) return;
    cpu_set_t Set;
    CPU_ZERO(&Set);
    CPU_SET(Cpu, &Set);
    pthread_setaffinity_np(pthread_self(), sizeof(Set), &Set);
}

const int CallerCpu = PickCpu(1);
const int ServerCpu = PickCpu(2);

struct Probe
{
    std::atomic<int64_t> ExecutedAt{0};
    std::atomic<int> Done{0};
};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

class CStampCmd : public CQmfCommand
{
public:
    explicit CStampCmd(Probe* P) : m_P(P) {}
    void Execute() override
    {
        m_P->ExecutedAt.store(NowNs(), std::memory_order_relaxed);
        m_P->Done.fetch_add(1, std::memory_order_release);
    }

private:
    Probe* m_P;
};

struct CStampItem : CHandOff::Item
{
    explicit CStampItem(Probe* P) : m_P(P) {}
    void Run() override
    {
        m_P->ExecutedAt.store(NowNs(), std::memory_order_relaxed);
        m_P->Done.fetch_add(1, std::memory_order_release);
    }
    Probe* m_P;
};

// Posts one command at a time and times it from the post to its execution. Between posts the
// caller lets the other side settle into its wait (untimed), so every post measures a wake-up
// and not a hand-off caught before the consumer went to sleep.
template <typename PostFn> void Latency(benchmark::State& State, PostFn&& Post, Probe& P)
{
    for (auto _ : State) {
        const int64_t Settle = NowNs() + 50000;
        while (NowNs() < Settle) {
        }
        const int Before = P.Done.load(std::memory_order_acquire);
        const int64_t PostedAt = NowNs();
        Post();
        while (P.Done.load(std::memory_order_acquire) == Before) {
        }
        State.SetIterationTime(double(P.ExecutedAt.load(std::memory_order_relaxed) - PostedAt) *
                               1e-9);
    }
}

// Posts ThroughputCount commands and waits until the last has run.
template <typename PostFn> void Throughput(benchmark::State& State, PostFn&& Post, Probe& P)
{
    for (auto _ : State) {
        const int Target = P.Done.load() + ThroughputCount;
        for (int i = 0; i < ThroughputCount; ++i)
            Post();
        while (P.Done.load(std::memory_order_acquire) != Target)
            std::this_thread::yield();
    }
    State.SetItemsProcessed(State.iterations() * ThroughputCount);
}

class CFnCmd : public CQmfCommand
{
public:
    CFnCmd(std::function<void()> Fn, std::atomic<bool>* DoneP) : m_Fn(std::move(Fn)), m_DoneP(DoneP)
    {
    }
    void Execute() override
    {
        m_Fn();
        m_DoneP->store(true);
    }

private:
    std::function<void()> m_Fn;
    std::atomic<bool>* m_DoneP;
};

struct RunningActor
{
    RunningActor() : Actor("Bench")
    {
        QmfStartAce(0, 0, false);
        Actor.Startup();
        std::atomic<bool> Done{false};
        Actor.Qi(new CFnCmd([] { PinTo(ServerCpu); }, &Done));
        while (!Done)
            std::this_thread::yield();
        PinTo(CallerCpu);
    }
    ~RunningActor()
    {
        Actor.Shutdown(true);
        QmfStopAce();
    }
    CQmfActor1 Actor;
};

void ActorLatencyOurs(benchmark::State& State)
{
    RunningActor A;
    Probe P;
    Latency(
        State, [&] { A.Actor.Qi(new CStampCmd(&P)); }, P);
}

void ActorLatencyRef(benchmark::State& State)
{
    CHandOff H;
    H.RunOnServer([] { PinTo(ServerCpu); });
    PinTo(CallerCpu);
    Probe P;
    Latency(
        State, [&] { H.Post(new CStampItem(&P)); }, P);
}

void ActorThroughputOurs(benchmark::State& State)
{
    RunningActor A;
    Probe P;
    Throughput(
        State, [&] { A.Actor.Qi(new CStampCmd(&P)); }, P);
}

void ActorThroughputRef(benchmark::State& State)
{
    CHandOff H;
    H.RunOnServer([] { PinTo(ServerCpu); });
    PinTo(CallerCpu);
    Probe P;
    Throughput(
        State, [&] { H.Post(new CStampItem(&P)); }, P);
}

} // namespace

BENCHMARK(ActorLatencyOurs)
    ->Name("ActorLatency/Ours")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(ActorLatencyRef)
    ->Name("ActorLatency/Ref")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(ActorThroughputOurs)
    ->Name("ActorThroughput/Ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(ActorThroughputRef)
    ->Name("ActorThroughput/Ref")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// Repetitions of the two sides of each pair run interleaved, so that a change in the load of
// the machine during the run falls on both.
int main(int argc, char** argv)
{
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.insert(Args.begin() + 1, Interleave);
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
