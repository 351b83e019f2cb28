// Cost of reading the framework clock against reading the system clock directly.
#include "Qmf/CQmfTime.h"

#include <ace/OS_NS_sys_time.h>

#include <benchmark/benchmark.h>

static void ReadClock(benchmark::State& State)
{
    CQmfTime Clock(true, nullptr, 1000);
    Clock.SetFromSystem();
    for (auto _ : State)
        benchmark::DoNotOptimize(Clock.CurrentTime());
}
BENCHMARK(ReadClock)->Name("ClockRead/Ours");

static void ReadSystemClock(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(ACE_OS::gettimeofday());
}
BENCHMARK(ReadSystemClock)->Name("ClockRead/Ref");

BENCHMARK_MAIN();
