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
#include "bench/BenchCallers.h"
#include "bench/BenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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

void Sync_Ours(benchmark::State& State, bool Separate)
{
    const size_t Callers = size_t(State.range(0));
    CPeer Peer("cmi");
    CTransport Transport;
    auto Clients = ConnectClients<CMsgClient>(Separate ? Callers : 1, Peer.Port());
    RunCallers(State, Callers, MessagesPerCaller, [&](size_t c, int) {
        CMsgClient& Client = *Clients[Separate ? c : 0];
        CmiMessageKey Key{};
        return Client.QPMsg(Head, Client.Payload(), &Key) == 0 && Key.DeviceId == 1001;
    });
    DisconnectClients(Clients);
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
    CPeer Peer("raw-echo");
    RunRawCallers(State, size_t(State.range(0)), MessagesPerCaller, Peer.Port());
}

// One of MsgWindow messages outstanding: each key submits the next message.
class CWindowRx : public CCmiRspRx_MsgKey
{
public:
    CWindowRx(CMsgClient* ClientP, CWindow* WindowP)
        : CCmiRspRx_MsgKey(ClientP, "W", false), m_ClientP(ClientP), m_WindowP(WindowP)
    {
    }
    void Next()
    {
        if (m_WindowP->Take()) m_ClientP->QPMsg(Head, m_ClientP->Payload(), this);
    }
    void Reply(const CmiMessageKey&) override
    {
        m_WindowP->Done.Add();
        Next();
    }
    void ProcResult(uint32_t) override { std::abort(); }

private:
    CMsgClient* m_ClientP;
    CWindow* m_WindowP;
};

void Async_Ours(benchmark::State& State)
{
    CPeer Peer("cmi");
    CTransport Transport;
    auto Clients = ConnectClients<CMsgClient>(1, Peer.Port());
    CWindow Win;
    std::vector<std::unique_ptr<CWindowRx>> Rxs;
    for (uint32_t i = 0; i < MsgWindow; ++i)
        Rxs.push_back(std::make_unique<CWindowRx>(Clients[0].Get(), &Win));
    Win.Run(State, Rxs, MessagesPerRound);
    Rxs.clear();
    DisconnectClients(Clients);
}

void Async_Ref(benchmark::State& State)
{
    CPeer Peer("raw-echo");
    RunRawPipelined(State, Peer.Port(), MsgWindow, MessagesPerRound);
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
