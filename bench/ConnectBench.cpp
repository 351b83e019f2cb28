// Connecting, starting and stopping against plain sockets on loopback, in the same run, with the
// server in a process of its own (benchpeer): a client's Connect() to its ConnectEvent (against
// a raw connect plus one round trip of the login's size), and the transport's start and its
// stop with one idle client (each against one raw round trip).
#include "bench/BenchBed.h"
#include "bench/BenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace QmBench;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Start)
{
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

void Connect_Ours(benchmark::State& State)
{
    CPeer Peer("echo");
    CTransport Transport;
    TriConnectUri Uri("127.0.0.1", Peer.Port(), TriTransport_Tcp);
    for (auto _ : State) {
        TQmfRef<CBenchClient> ClientP(new CBenchClient);
        const auto Start = Clock::now();
        ClientP->Connect(&Uri, "bench", "pw");
        ClientP->m_Up.WaitFor(1);
        State.SetIterationTime(Seconds(Start));
        ClientP->Disconnect();
    }
}

void Connect_Ref(benchmark::State& State)
{
    CPeer Peer("raw-login");
    uint8_t Buf[LoginSize] = {0xF1};
    for (auto _ : State) {
        const auto Start = Clock::now();
        const int Fd = TcpConnect(Peer.Port());
        const bool Ok = Fd != -1 && WriteAll(Fd, Buf, LoginSize) && ReadAll(Fd, Buf, AnswerSize);
        State.SetIterationTime(Seconds(Start));
        ::close(Fd);
        if (!Ok) State.SkipWithError("raw login failed");
    }
}

void Start_Ours(benchmark::State& State)
{
    QmfStartAce(0, 0, false);
    for (auto _ : State) {
        const auto Start = Clock::now();
        Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
        State.SetIterationTime(Seconds(Start));
        Tri_Stop();
    }
    QmfStopAce();
}

void Stop_Ours(benchmark::State& State)
{
    CPeer Peer("echo");
    QmfStartAce(0, 0, false);
    for (auto _ : State) {
        Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
        auto Clients = ConnectClients(1, Peer.Port());
        const auto Start = Clock::now();
        Tri_Stop();
        State.SetIterationTime(Seconds(Start));
    }
    QmfStopAce();
}

// One raw round trip of a frame, the measure of the start and the stop.
void RawRoundTrip(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    const int Fd = TcpConnect(Peer.Port());
    uint8_t Frame[FrameSize] = {0xF7};
    for (auto _ : State) {
        const auto Start = Clock::now();
        WriteAll(Fd, Frame, sizeof Frame);
        ReadAll(Fd, Frame, sizeof Frame);
        State.SetIterationTime(Seconds(Start));
    }
    ::close(Fd);
}

} // namespace

BENCHMARK(Connect_Ours)->Name("Connect/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Connect_Ref)->Name("Connect/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Start_Ours)->Name("Start/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawRoundTrip)->Name("Start/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Stop_Ours)->Name("Stop/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawRoundTrip)->Name("Stop/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
