// The loops the round-trip and throughput benchmarks share: callers threads making round trips,
// the raw references of both (ping-pong pairs, pipelined frames), and a window of asynchronous
// requests kept full.
#pragma once

#include "bench/BenchBed.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace QmBench {

// Callers threads, each making PerCaller round trips through Trip(caller, trip) per iteration.
template <typename TripFn>
void RunCallers(benchmark::State& State, size_t Callers, int PerCaller, TripFn Trip)
{
    for (auto _ : State) {
        std::vector<std::thread> Threads;
        std::atomic<bool> Failed{false};
        for (size_t c = 0; c < Callers; ++c)
            Threads.emplace_back([&, c] {
                for (int i = 0; i < PerCaller; ++i)
                    if (!Trip(c, i)) Failed = true;
            });
        for (auto& T : Threads)
            T.join();
        if (Failed) State.SkipWithError("round trip failed");
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Callers) * PerCaller);
}

// The reference of RunCallers: a raw ping-pong of a frame over a connection to Port per caller.
inline void RunRawCallers(benchmark::State& State, size_t Callers, int PerCaller, uint16_t Port)
{
    std::vector<int> Fds;
    for (size_t c = 0; c < Callers; ++c)
        Fds.push_back(TcpConnect(Port));
    RunCallers(State, Callers, PerCaller, [&](size_t c, int) {
        uint8_t Frame[FrameSize] = {0xF7};
        return WriteAll(Fds[c], Frame, sizeof Frame) && ReadAll(Fds[c], Frame, sizeof Frame);
    });
    for (int Fd : Fds)
        ::close(Fd);
}

// The reference of a full window: InFlight frames to a raw echo at Port, every answer read
// letting one more go out, PerRound answers per iteration.
inline void RunRawPipelined(benchmark::State& State, uint16_t Port, uint32_t InFlight,
                            uint64_t PerRound)
{
    const int Fd = TcpConnect(Port);
    uint8_t Frame[FrameSize] = {0xF7};
    for (auto _ : State) {
        for (uint32_t i = 0; i < InFlight; ++i)
            WriteAll(Fd, Frame, sizeof Frame);
        for (uint64_t i = 0; i < PerRound; ++i) {
            ReadAll(Fd, Frame, sizeof Frame);
            if (i + InFlight < PerRound) WriteAll(Fd, Frame, sizeof Frame);
        }
    }
    ::close(Fd);
    State.SetItemsProcessed(int64_t(State.iterations() * PerRound));
}

// What the receivers of a full window share: the requests left to send in a round and those
// answered.
struct CWindow
{
    CCounter Done;
    std::atomic<uint64_t> Left{0};

    // Whether another request may go out.
    bool Take()
    {
        if (Left.fetch_sub(1) > 0) return true;
        Left.fetch_add(1);
        return false;
    }

    // Per iteration, PerRound requests through Rxs (each with Next(), which sends one when Take()
    // allows), Rxs.size() of them outstanding at a time.
    template <typename RxList> void Run(benchmark::State& State, RxList& Rxs, uint64_t PerRound)
    {
        uint64_t Round = 0;
        for (auto _ : State) {
            ++Round;
            Left = PerRound;
            for (auto& RxP : Rxs)
                RxP->Next();
            Done.WaitFor(Round * PerRound);
        }
        State.SetItemsProcessed(int64_t(State.iterations() * PerRound));
    }
};

} // namespace QmBench
