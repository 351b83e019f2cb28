// The transport against plain sockets on loopback, in the same run. Frames per second through
// one connection in both directions, both ends in this process (against a blocking socket pair
// writing the same bytes). Against a server in a process of its own (benchpeer), so that no
// transport thread is shared: the synchronous round trip (against a raw TCP ping-pong of the
// same bytes), asynchronous throughput with a full window (against raw pipelined TCP), and 1, 4,
// 16 and 64 caller threads in synchronous round trips over one connection and over a connection
// each (against as many raw ping-pong pairs).
#include "ZerER/CTriRspRx.h"
#include "bench/BenchBed.h"
#include "bench/BenchCallers.h"
#include "bench/BenchPeer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace QmBench;

// Reads Total bytes in large blocks.
void Drain(int Fd, size_t Total)
{
    std::vector<uint8_t> Buf(65536);
    while (Total > 0) {
        const ssize_t N = ::recv(Fd, Buf.data(), std::min(Total, Buf.size()), 0);
        if (N <= 0) return;
        Total -= size_t(N);
    }
}

constexpr int FramesPerRound = 10000;

void Frames_Ours(benchmark::State& State)
{
    CBed Bed;
    CBenchClient& Client = Bed.Client();
    TQmfRef<CKitSession> SessionP = Bed.Session(0);
    uint64_t Round = 0;
    for (auto _ : State) {
        ++Round;
        // Both ends send their frames from the transport thread, as fast as the queue takes
        // them; the reads run in the same thread's later passes.
        Bed.Kit().OnTask([&] {
            for (int i = 0; i < FramesPerRound; ++i) {
                Client._PostReq(TQmfRef<CTriPdu>(new CBlobPdu(EvtID, uint32_t(i))), nullptr);
                SessionP->_PostReq(TQmfRef<CTriPdu>(new CBlobPdu(EvtID, uint32_t(i))), nullptr);
            }
        });
        Bed.ServerEvents().WaitFor(Round * FramesPerRound);
        Client.m_Events.WaitFor(Round * FramesPerRound);
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * FramesPerRound * 2);
}

void Frames_Ref(benchmark::State& State)
{
    int A, B;
    TcpPair(&A, &B);
    uint8_t Frame[FrameSize] = {0xF7};
    for (auto _ : State) {
        auto Write = [&](int Fd) {
            for (int i = 0; i < FramesPerRound; ++i)
                WriteAll(Fd, Frame, sizeof Frame);
        };
        std::thread WA(Write, A), WB(Write, B);
        std::thread RB([&] { Drain(B, size_t(FramesPerRound) * FrameSize); });
        Drain(A, size_t(FramesPerRound) * FrameSize);
        WA.join();
        WB.join();
        RB.join();
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * FramesPerRound * 2);
    ::close(A);
    ::close(B);
}

void RoundTrip_Ours(benchmark::State& State)
{
    CPeer Peer("echo");
    CTransport Transport;
    auto Clients = ConnectClients(1, Peer.Port());
    uint32_t Seq = 0;
    for (auto _ : State)
        if (!BlobRoundTrip(*Clients[0], Seq++)) State.SkipWithError("round trip failed");
    DisconnectClients(Clients);
}

void RoundTrip_Ref(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    const int Fd = TcpConnect(Peer.Port());
    uint8_t Frame[FrameSize] = {0xF7};
    for (auto _ : State)
        if (!WriteAll(Fd, Frame, sizeof Frame) || !ReadAll(Fd, Frame, sizeof Frame))
            State.SkipWithError("raw round trip failed");
    ::close(Fd);
}

constexpr uint64_t RequestsPerRound = 20000;

// One of Window requests outstanding: each response posts the next request.
class CWindowRx : public CTriRspRx
{
public:
    CWindowRx(CBenchClient* ClientP, CWindow* WindowP)
        : CTriRspRx(ClientP, "W", false), m_ClientP(ClientP), m_WindowP(WindowP)
    {
    }
    void Next()
    {
        if (m_WindowP->Take()) m_ClientP->PostReq(TQmfRef<CTriPdu>(new CBlobPdu(ReqID, 0)), this);
    }
    void ProcPdu(TQmfRef<CTriPdu>) override
    {
        m_WindowP->Done.Add();
        Next();
    }
    void ProcResult(uint32_t) override { std::abort(); }

private:
    CBenchClient* m_ClientP;
    CWindow* m_WindowP;
};

void Throughput_Ours(benchmark::State& State)
{
    CPeer Peer("echo");
    CTransport Transport;
    auto Clients = ConnectClients(1, Peer.Port());
    CWindow Win;
    std::vector<std::unique_ptr<CWindowRx>> Rxs;
    for (uint32_t i = 0; i < Window; ++i)
        Rxs.push_back(std::make_unique<CWindowRx>(Clients[0].Get(), &Win));
    Win.Run(State, Rxs, RequestsPerRound);
    Rxs.clear();
    DisconnectClients(Clients);
}

void Throughput_Ref(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    RunRawPipelined(State, Peer.Port(), Window, RequestsPerRound);
}

constexpr int TripsPerCaller = 200;

// Range(0) callers over Range(0) connections (Separate) or all over one.
void Callers_Ours(benchmark::State& State, bool Separate)
{
    const size_t Callers = size_t(State.range(0));
    CPeer Peer("echo");
    CTransport Transport;
    auto Clients = ConnectClients(Separate ? Callers : 1, Peer.Port());
    RunCallers(State, Callers, TripsPerCaller, [&](size_t c, int i) {
        return BlobRoundTrip(*Clients[Separate ? c : 0], uint32_t(i));
    });
    DisconnectClients(Clients);
}

void Callers_Ref(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    RunRawCallers(State, size_t(State.range(0)), TripsPerCaller, Peer.Port());
}

void CallersOneConnection_Ours(benchmark::State& State)
{
    Callers_Ours(State, false);
}

void CallersSeparate_Ours(benchmark::State& State)
{
    Callers_Ours(State, true);
}

} // namespace

BENCHMARK(Frames_Ours)->Name("Frames/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Frames_Ref)->Name("Frames/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrip_Ours)->Name("RoundTrip/Ours")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrip_Ref)->Name("RoundTrip/Ref")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Throughput_Ours)->Name("Throughput/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Throughput_Ref)->Name("Throughput/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CallersOneConnection_Ours)
    ->Name("Callers/Ours.OneConnection")
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallersSeparate_Ours)
    ->Name("Callers/Ours.Separate")
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Callers_Ref)
    ->Name("Callers/Ref")
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
