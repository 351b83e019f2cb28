// The transport against plain sockets on loopback, in the same run: frames per second through one
// connection in both directions (against a blocking socket pair writing the same bytes), the
// synchronous round trip (against a raw TCP ping-pong of the same bytes), asynchronous
// throughput with a full window (against raw pipelined TCP), and 100 clients on one server
// (against 100 raw ping-pong connections served by one polling thread).
#include "ZerER/CTriRspRx.h"
#include "bench/BenchBed.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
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
        Bed.m_Kit->OnTask([&] {
            for (int i = 0; i < FramesPerRound; ++i) {
                Client._PostReq(TQmfRef<CTriPdu>(new CBlobPdu(EvtID, uint32_t(i))), nullptr);
                SessionP->_PostReq(TQmfRef<CTriPdu>(new CBlobPdu(EvtID, uint32_t(i))), nullptr);
            }
        });
        Bed.m_ServerEvents.WaitFor(Round * FramesPerRound);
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
    CBed Bed;
    CBenchClient& Client = Bed.Client();
    uint32_t Seq = 0;
    for (auto _ : State) {
        uint32_t Result = 1;
        TQmfRef<CTriPdu> RspP =
            Client.XactReq(TQmfRef<CTriPdu>(new CBlobPdu(ReqID, Seq++)), &Result, "Rt");
        if (Result != 0 || !RspP) State.SkipWithError("round trip failed");
    }
}

void RoundTrip_Ref(benchmark::State& State)
{
    int A, B;
    TcpPair(&A, &B);
    {
        CRawEcho Echo(B);
        uint8_t Frame[FrameSize] = {0xF7};
        for (auto _ : State) {
            WriteAll(A, Frame, sizeof Frame);
            ReadAll(A, Frame, sizeof Frame);
        }
        ::shutdown(A, SHUT_RDWR);
    }
    ::close(A);
}

constexpr uint64_t RequestsPerRound = 20000;

// Keeps Window requests outstanding: each response posts the next request.
class CWindowRx : public CTriRspRx
{
public:
    CWindowRx(CBenchClient* ClientP, CCounter* DoneP, std::atomic<uint64_t>* LeftP)
        : CTriRspRx(ClientP, "W", false), m_ClientP(ClientP), m_DoneP(DoneP), m_LeftP(LeftP)
    {
    }
    void Next()
    {
        if (m_LeftP->fetch_sub(1) > 0)
            m_ClientP->PostReq(TQmfRef<CTriPdu>(new CBlobPdu(ReqID, 0)), this);
        else
            m_LeftP->fetch_add(1);
    }
    void ProcPdu(TQmfRef<CTriPdu>) override
    {
        m_DoneP->Add();
        Next();
    }
    void ProcResult(uint32_t) override { std::abort(); }

private:
    CBenchClient* m_ClientP;
    CCounter* m_DoneP;
    std::atomic<uint64_t>* m_LeftP;
};

void Throughput_Ours(benchmark::State& State)
{
    CBed Bed;
    CBenchClient& Client = Bed.Client();
    CCounter Done;
    std::atomic<uint64_t> Left{0};
    std::vector<std::unique_ptr<CWindowRx>> Rxs;
    for (uint32_t i = 0; i < Window; ++i)
        Rxs.push_back(std::make_unique<CWindowRx>(&Client, &Done, &Left));
    uint64_t Round = 0;
    for (auto _ : State) {
        ++Round;
        Left = RequestsPerRound;
        for (auto& RxP : Rxs)
            RxP->Next();
        Done.WaitFor(Round * RequestsPerRound);
    }
    State.SetItemsProcessed(int64_t(State.iterations() * RequestsPerRound));
}

void Throughput_Ref(benchmark::State& State)
{
    int A, B;
    TcpPair(&A, &B);
    {
        CRawEcho Echo(B);
        uint8_t Frame[FrameSize] = {0xF7};
        for (auto _ : State) {
            // Window frames in flight; every answer read lets one more go out.
            for (uint32_t i = 0; i < Window; ++i)
                WriteAll(A, Frame, sizeof Frame);
            for (uint64_t i = 0; i < RequestsPerRound; ++i) {
                ReadAll(A, Frame, sizeof Frame);
                if (i + Window < RequestsPerRound) WriteAll(A, Frame, sizeof Frame);
            }
        }
        ::shutdown(A, SHUT_RDWR);
    }
    ::close(A);
    State.SetItemsProcessed(int64_t(State.iterations() * RequestsPerRound));
}

constexpr size_t ManyClients = 100;
constexpr int TripsPerClient = 50;

void Clients100_Ours(benchmark::State& State)
{
    CBed Bed(ManyClients);
    for (auto _ : State) {
        std::vector<std::thread> Callers;
        for (size_t c = 0; c < ManyClients; ++c) {
            Callers.emplace_back([&, c] {
                for (int i = 0; i < TripsPerClient; ++i) {
                    uint32_t Result = 1;
                    Bed.Client(c).XactReq(TQmfRef<CTriPdu>(new CBlobPdu(ReqID, uint32_t(i))),
                                          &Result, "M");
                }
            });
        }
        for (auto& T : Callers)
            T.join();
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * ManyClients * TripsPerClient);
}

// One thread serves every connection by polling, as the transport's one thread does.
void Clients100_Ref(benchmark::State& State)
{
    std::vector<int> ClientFds(ManyClients), ServerFds(ManyClients);
    for (size_t c = 0; c < ManyClients; ++c)
        TcpPair(&ClientFds[c], &ServerFds[c]);
    std::atomic<bool> Stop{false};
    std::thread Server([&] {
        std::vector<pollfd> Fds;
        for (int Fd : ServerFds)
            Fds.push_back({Fd, POLLIN, 0});
        uint8_t Frame[FrameSize];
        while (!Stop) {
            if (::poll(Fds.data(), Fds.size(), 50) <= 0) continue;
            for (pollfd& P : Fds)
                if (P.revents & POLLIN) {
                    if (ReadAll(P.fd, Frame, sizeof Frame)) WriteAll(P.fd, Frame, sizeof Frame);
                }
        }
    });
    for (auto _ : State) {
        std::vector<std::thread> Callers;
        for (size_t c = 0; c < ManyClients; ++c) {
            Callers.emplace_back([&, c] {
                uint8_t Frame[FrameSize] = {0xF7};
                for (int i = 0; i < TripsPerClient; ++i) {
                    WriteAll(ClientFds[c], Frame, sizeof Frame);
                    ReadAll(ClientFds[c], Frame, sizeof Frame);
                }
            });
        }
        for (auto& T : Callers)
            T.join();
    }
    Stop = true;
    Server.join();
    for (size_t c = 0; c < ManyClients; ++c) {
        ::close(ClientFds[c]);
        ::close(ServerFds[c]);
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * ManyClients * TripsPerClient);
}

} // namespace

BENCHMARK(Frames_Ours)->Name("Frames/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Frames_Ref)->Name("Frames/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrip_Ours)->Name("RoundTrip/Ours")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrip_Ref)->Name("RoundTrip/Ref")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Throughput_Ours)->Name("Throughput/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Throughput_Ref)->Name("Throughput/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Clients100_Ours)->Name("Clients100/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Clients100_Ref)->Name("Clients100/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
