// Connecting, starting and stopping against plain sockets on loopback, in the same run: a
// client's Connect() to its ConnectEvent (against a raw connect plus one round trip of the
// login's size), and the transport's start and its stop with one idle client (each against one
// raw round trip).
#include "bench/BenchBed.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace QmBench;
using Clock = std::chrono::steady_clock;

constexpr size_t LoginSize = 44, AnswerSize = 32; // EnvI0 and EnvA

double Seconds(Clock::time_point Start)
{
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

void Connect_Ours(benchmark::State& State)
{
    CBed Bed(0);
    TriConnectUri Uri("127.0.0.1", Bed.m_Kit->Port(), TriTransport_Tcp);
    for (auto _ : State) {
        TQmfRef<CBenchClient> ClientP(new CBenchClient);
        const auto Start = Clock::now();
        ClientP->Connect(&Uri, "bench", "pw");
        ClientP->m_Up.WaitFor(1);
        State.SetIterationTime(Seconds(Start));
        ClientP->Disconnect();
    }
}

// A listener whose thread answers each connection's first bytes of login size with an answer's
// worth and waits for the close.
class CRawLoginServer
{
public:
    CRawLoginServer() : m_Listen(ListenLoopback(&m_Addr)), m_Thread([this] { Serve(); }) {}
    ~CRawLoginServer()
    {
        ::shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listen);
    }
    const sockaddr_in& Addr() const { return m_Addr; }

private:
    void Serve()
    {
        for (;;) {
            const int Fd = ::accept(m_Listen, nullptr, nullptr);
            if (Fd < 0) return;
            NoDelay(Fd);
            uint8_t Buf[LoginSize] = {};
            if (ReadAll(Fd, Buf, LoginSize)) WriteAll(Fd, Buf, AnswerSize);
            ReadAll(Fd, Buf, 1);
            ::close(Fd);
        }
    }

    sockaddr_in m_Addr;
    int m_Listen;
    std::thread m_Thread;
};

void Connect_Ref(benchmark::State& State)
{
    CRawLoginServer Server;
    uint8_t Buf[LoginSize] = {0xF1};
    for (auto _ : State) {
        const auto Start = Clock::now();
        const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        NoDelay(Fd);
        const bool Ok = ::connect(Fd, reinterpret_cast<const sockaddr*>(&Server.Addr()),
                                  sizeof Server.Addr()) == 0 &&
                        WriteAll(Fd, Buf, LoginSize) && ReadAll(Fd, Buf, AnswerSize);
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
    for (auto _ : State) {
        CBed Bed(1);
        const auto Start = Clock::now();
        Tri_Stop();
        State.SetIterationTime(Seconds(Start));
    }
}

// One raw round trip of a frame, the measure of the start and the stop.
void RawRoundTrip(benchmark::State& State)
{
    int A, B;
    TcpPair(&A, &B);
    {
        CRawEcho Echo(B);
        uint8_t Frame[FrameSize] = {0xF7};
        for (auto _ : State) {
            const auto Start = Clock::now();
            WriteAll(A, Frame, sizeof Frame);
            ReadAll(A, Frame, sizeof Frame);
            State.SetIterationTime(Seconds(Start));
        }
        ::shutdown(A, SHUT_RDWR);
    }
    ::close(A);
}

} // namespace

BENCHMARK(Connect_Ours)->Name("Connect/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Connect_Ref)->Name("Connect/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Start_Ours)->Name("Start/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawRoundTrip)->Name("Start/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Stop_Ours)->Name("Stop/Ours")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawRoundTrip)->Name("Stop/Ref")->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
