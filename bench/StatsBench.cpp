// The cost of the process snapshot (task, every pool, descriptors, memory), with its JSON text
// and without, against its floor, the two /proc reads it cannot do without, in the same run;
// and the pools' snapshot alone.
#include "Qmf/QmfAce.h"
#include "Qmf/QmfPoolStats.h"
#include "ZerER/TriProcessStats.h"
#include "ZerER/TriStart.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdio>
#include <vector>

namespace {

// A running transport task and as many pools as a process with a dozen clients has.
void StartOnce()
{
    static const bool Started = [] {
        QmfStartAce(0, 0, false);
        Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
        static std::vector<TQmfRef<CQmfPool>> Pools;
        for (int i = 0; i < 12; ++i)
            Pools.push_back(QmfCreateMallocPool(0, false, "bench client"));
        return true;
    }();
    benchmark::DoNotOptimize(Started);
}

void ProcessOurs(benchmark::State& State)
{
    StartOnce();
    for (auto _ : State)
        benchmark::DoNotOptimize(TriProcessStatsJson(Tri_ProcessStats()));
}

void ProcessStruct(benchmark::State& State)
{
    StartOnce();
    for (auto _ : State)
        benchmark::DoNotOptimize(Tri_ProcessStats());
}

void ProcessRef(benchmark::State& State)
{
    StartOnce();
    char Buf[4096];
    for (auto _ : State) {
        if (DIR* DirP = ::opendir("/proc/self/fd")) {
            while (const dirent* EntryP = ::readdir(DirP))
                benchmark::DoNotOptimize(EntryP);
            ::closedir(DirP);
        }
        if (std::FILE* FileP = std::fopen("/proc/self/status", "re")) {
            benchmark::DoNotOptimize(std::fread(Buf, 1, sizeof Buf, FileP));
            std::fclose(FileP);
        }
    }
}

void Pools(benchmark::State& State)
{
    StartOnce();
    for (auto _ : State)
        benchmark::DoNotOptimize(QmfPoolSnapshot());
}

BENCHMARK(ProcessOurs)->Name("ProcessStats/Ours");
BENCHMARK(ProcessStruct)->Name("ProcessStats/Ours.Struct");
BENCHMARK(ProcessRef)->Name("ProcessStats/Ref");
BENCHMARK(Pools)->Name("PoolSnapshot");

} // namespace

BENCHMARK_MAIN();
