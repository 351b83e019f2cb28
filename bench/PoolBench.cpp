// Pool allocation speed: a buffer-pool Malloc+Free pair against glibc malloc+free of the same
// size, and linear-segment allocation against the buffer pool, each pair in the same run.
#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr uint32_t BlockSize = 100;

// One pool per kind shared by every benchmark thread, as the transport shares its pools.
CQmfPool* SharedBufferPool()
{
    static TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(BlockSize, 4096, false, "bench");
    return PoolP;
}

CQmfPool* SharedLinSegPool()
{
    static TQmfRef<CQmfPool> PoolP = QmfCreateLinSegPool(16384, 64 * 16384, false, "bench");
    return PoolP;
}

void PoolPair(benchmark::State& State, CQmfPool* PoolP)
{
    for (auto _ : State) {
        void* DataP = PoolP->Malloc(BlockSize);
        benchmark::DoNotOptimize(DataP);
        CQmfPool::Free(DataP);
    }
}

void BufferPoolOurs(benchmark::State& State)
{
    PoolPair(State, SharedBufferPool());
}

void BufferPoolRef(benchmark::State& State)
{
    for (auto _ : State) {
        void* DataP = std::malloc(BlockSize);
        benchmark::DoNotOptimize(DataP);
        std::free(DataP);
    }
}

void LinSegPoolOurs(benchmark::State& State)
{
    PoolPair(State, SharedLinSegPool());
}

void LinSegPoolRef(benchmark::State& State)
{
    PoolPair(State, SharedBufferPool());
}

BENCHMARK(BufferPoolOurs)->Name("BufferPool/Ours")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BufferPoolRef)->Name("BufferPool/Ref")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(LinSegPoolOurs)->Name("LinSegPool/Ours")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(LinSegPoolRef)->Name("LinSegPool/Ref")->Threads(1)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
