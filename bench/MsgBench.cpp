// Messages submitted with the native messaging client (QPMsg, the device message request) to a
// messaging server in a process of its own (benchpeer cmi), against plain sockets on loopback in
// the same run: synchronous submissions from 1 and 8 caller threads over one connection and over
// a connection each (against as many raw TCP ping-pong pairs of 88-byte frames, more bytes than a
// message and its answer), and asynchronous submission with the protocol's full window of 40
// outstanding (against raw pipelined TCP with as many frames in flight).
#include "Interface/CCmiClient.h"
#include "Interface/CCmiRspRx.h"
#include "Qmf/CQmfSegOda.h"
#include "bench/BenchBed.h"
#include "bench/BenchPeer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace QmBench;

constexpr uint32_t MsgWindow = 40;
constexpr uint64_t MessagesPerRound = 20000;
constexpr int MessagesPerCaller = 200;
constexpr char Text[] = "Meet at gate 12"; // 16 bytes with the NUL

class CMsgClient : public CCmiClient
{
public:
    CMsgClient() : CCmiClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
    void Notify_Connect() override { m_Up.Add(); }
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}

    // A message to device 1001 with its payload from the client's pool.
    TQmfRef<CTriOda> Payload()
    {
        TQmfRef<CTriOda> OdaP(new (PoolP().Get()) CQmfSegOda(sizeof Text, PoolP().Get()));
        std::memcpy(OdaP->DataP(), Text, sizeof Text);
        return OdaP;
    }

    CCounter m_Up;
};

const CmiMsgHead Head = CmiMsgHead::Make(1001, nullptr);

std::vector<TQmfRef<CMsgClient>> Connect(size_t Count, uint16_t Port)
{
    std::vector<TQmfRef<CMsgClient>> Clients;
    TriConnectUri Uri("127.0.0.1", Port, TriTransport_Tcp);
    for (size_t i = 0; i < Count; ++i) {
        Clients.emplace_back(new CMsgClient);
        Clients.back()->Connect(&Uri, "bench", "pw");
    }
    for (auto& ClientP : Clients)
        ClientP->m_Up.WaitFor(1);
    return Clients;
}

void Disconnect(std::vector<TQmfRef<CMsgClient>>& Clients)
{
    for (auto& ClientP : Clients)
        ClientP->Disconnect();
    Clients.clear();
}

// Callers threads, each submitting MessagesPerCaller messages through Trip(caller) per
// iteration.
template <typename TripFn> void RunCallers(benchmark::State& State, size_t Callers, TripFn Trip)
{
    for (auto _ : State) {
        std::vector<std::thread> Threads;
        std::atomic<bool> Failed{false};
        for (size_t c = 0; c < Callers; ++c)
            Threads.emplace_back([&, c] {
                for (int i = 0; i < MessagesPerCaller; ++i)
                    if (!Trip(c)) Failed = true;
            });
        for (auto& T : Threads)
            T.join();
        if (Failed) State.SkipWithError("submission failed");
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Callers) * MessagesPerCaller);
}

void Sync_Ours(benchmark::State& State, bool Separate)
{
    const size_t Callers = size_t(State.range(0));
    CPeer Peer("cmi");
    CTransport Transport;
    auto Clients = Connect(Separate ? Callers : 1, Peer.Port());
    RunCallers(State, Callers, [&](size_t c) {
        CMsgClient& Client = *Clients[Separate ? c : 0];
        CmiMessageKey Key{};
        return Client.QPMsg(Head, Client.Payload(), &Key) == 0 && Key.DeviceId == 1001;
    });
    Disconnect(Clients);
}

void SyncOneConnection_Ours(benchmark::State& State)
{
    Sync_Ours(State, false);
}

void SyncSeparate_Ours(benchmark::State& State)
{
    Sync_Ours(State, true);
}

void Sync_Ref(benchmark::State& State)
{
    const size_t Callers = size_t(State.range(0));
    CPeer Peer("raw-echo");
    std::vector<int> Fds;
    for (size_t c = 0; c < Callers; ++c)
        Fds.push_back(TcpConnect(Peer.Port()));
    RunCallers(State, Callers, [&](size_t c) {
        uint8_t Frame[FrameSize] = {0xF7};
        return WriteAll(Fds[c], Frame, sizeof Frame) && ReadAll(Fds[c], Frame, sizeof Frame);
    });
    for (int Fd : Fds)
        ::close(Fd);
}

// Keeps one message outstanding: each key submits the next message.
class CWindowRx : public CCmiRspRx_MsgKey
{
public:
    CWindowRx(CMsgClient* ClientP, CCounter* DoneP, std::atomic<uint64_t>* LeftP)
        : CCmiRspRx_MsgKey(ClientP, "W", false), m_ClientP(ClientP), m_DoneP(DoneP), m_LeftP(LeftP)
    {
    }
    void Next()
    {
        if (m_LeftP->fetch_sub(1) > 0)
            m_ClientP->QPMsg(Head, m_ClientP->Payload(), this);
        else
            m_LeftP->fetch_add(1);
    }
    void Reply(const CmiMessageKey&) override
    {
        m_DoneP->Add();
        Next();
    }
    void ProcResult(uint32_t) override { std::abort(); }

private:
    CMsgClient* m_ClientP;
    CCounter* m_DoneP;
    std::atomic<uint64_t>* m_LeftP;
};

void Async_Ours(benchmark::State& State)
{
    CPeer Peer("cmi");
    CTransport Transport;
    auto Clients = Connect(1, Peer.Port());
    CCounter Done;
    std::atomic<uint64_t> Left{0};
    std::vector<std::unique_ptr<CWindowRx>> Rxs;
    for (uint32_t i = 0; i < MsgWindow; ++i)
        Rxs.push_back(std::make_unique<CWindowRx>(Clients[0].Get(), &Done, &Left));
    uint64_t Round = 0;
    for (auto _ : State) {
        ++Round;
        Left = MessagesPerRound;
        for (auto& RxP : Rxs)
            RxP->Next();
        Done.WaitFor(Round * MessagesPerRound);
    }
    State.SetItemsProcessed(int64_t(State.iterations() * MessagesPerRound));
    Rxs.clear();
    Disconnect(Clients);
}

void Async_Ref(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    const int Fd = TcpConnect(Peer.Port());
    uint8_t Frame[FrameSize] = {0xF7};
    for (auto _ : State) {
        for (uint32_t i = 0; i < MsgWindow; ++i)
            WriteAll(Fd, Frame, sizeof Frame);
        for (uint64_t i = 0; i < MessagesPerRound; ++i) {
            ReadAll(Fd, Frame, sizeof Frame);
            if (i + MsgWindow < MessagesPerRound) WriteAll(Fd, Frame, sizeof Frame);
        }
    }
    ::close(Fd);
    State.SetItemsProcessed(int64_t(State.iterations() * MessagesPerRound));
}

} // namespace

BENCHMARK(SyncOneConnection_Ours)
    ->Name("MsgSync/Ours.OneConnection")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SyncSeparate_Ours)
    ->Name("MsgSync/Ours.Separate")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Sync_Ref)
    ->Name("MsgSync/Ref")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Async_Ours)->Name("MsgAsync/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Async_Ref)->Name("MsgAsync/Ref")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
