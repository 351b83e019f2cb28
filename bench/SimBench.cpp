// The simulator (qmsim, a process of its own) against plain sockets on loopback, in the same run:
// a system status client's synchronous round trip while 1, 100, 1000 or 10,000 idle clients are
// logged in (against the same round trip with no idle client), with qmsim's resident memory per
// idle client as a counter; and GetFile and PutFile of 1 MiB and 8 MiB system files (against a
// raw TCP copy of the same bytes to another process).
//
// qmsim's data directory lies in memory (/dev/shm) when the machine has it, so that the put's
// fsync measures the library rather than the disk, which the raw copy does not write either.
#include "Interface/CSsiClient.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfAce.h"
#include "Tavrin/ModulePorts.h"
#include "ZerER/TriEnvelopes.h"
#include "ZerER/TriStart.h"
#include "bench/BenchBed.h"
#include "bench/BenchPeer.h"
#include "bench/BenchSim.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

using namespace QmBench;

uint16_t SsiPort()
{
    using namespace Tavrin::QuillmorDotNet;
    return uint16_t(ModulePort(ModuleType::System, TransportType::Tcp));
}

class CSsiBenchClient : public CSsiClient
{
public:
    CSsiBenchClient() : CSsiClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
    void Notify_Connect() override { m_Up.Add(); }
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}
    void Notify_FileEvent(const char*, SsiSysFileAction, uint32_t) override {}
    void Notify_ModuleEvent(uint32_t, SsiModuleState) override {}
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary>) override {}
    void Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge*) override {}

    CCounter m_Up;
};

// The transport and one system status client logged in to the simulator.
class CSsiSession
{
public:
    explicit CSsiSession(const CSim& Sim) : m_ClientP(new CSsiBenchClient)
    {
        TriConnectUri Uri(Sim.Address().c_str(), SsiPort(), TriTransport_Tcp);
        m_ClientP->Connect(&Uri, UserP, PasswordP);
        m_ClientP->m_Up.WaitFor(1);
    }
    ~CSsiSession() { m_ClientP->Disconnect(); }
    CSsiClient& Client() { return *m_ClientP; }

private:
    CTransport m_Transport;
    TQmfRef<CSsiBenchClient> m_ClientP;
};

// Count sockets logged in to the simulator as system status clients and then left idle;
// logins go out in batches before their answers are read.
class CIdleLogins
{
public:
    CIdleLogins(const CSim& Sim, size_t Count)
    {
        rlimit Limit;
        getrlimit(RLIMIT_NOFILE, &Limit);
        Limit.rlim_cur = Limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &Limit);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_port = htons(SsiPort());
        inet_pton(AF_INET, Sim.Address().c_str(), &Addr.sin_addr);
        const TriConfig& Config = CSsiClient::_SsiConfig;
        for (size_t Done = 0; Done < Count;) {
            const size_t Batch = std::min<size_t>(Count - Done, 256);
            for (size_t i = 0; i < Batch; ++i) {
                const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
                TriEnv_I0 E;
                E.Tag[0] = Config.Tag[0];
                E.Tag[1] = Config.Tag[1];
                E.Version = Config.Version;
                E.MaxPend = Config.MaxPending;
                TriEnvSetText(E.AccountId, UserP);
                TriEnvSetText(E.Password, PasswordP);
                E.ToXdr();
                if (Fd < 0 || ::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 ||
                    !WriteAll(Fd, reinterpret_cast<uint8_t*>(&E), sizeof E))
                    std::abort();
                m_Fds.push_back(Fd);
            }
            for (size_t i = Done; i < Done + Batch; ++i) {
                uint8_t Answer[sizeof(TriEnv_A)];
                if (!ReadAll(m_Fds[i], Answer, sizeof Answer) || Answer[0] != TriEnv_A::KindByte)
                    std::abort();
            }
            Done += Batch;
        }
    }
    ~CIdleLogins()
    {
        for (int Fd : m_Fds)
            ::close(Fd);
    }

private:
    std::vector<int> m_Fds;
};

void ComputerIndexTrips(benchmark::State& State, CSsiClient& Client)
{
    for (auto _ : State) {
        uint32_t Index = 0;
        if (Client.GetCompIndex(&Index) != 0) State.SkipWithError("GetCompIndex failed");
    }
}

void Idle_Ours(benchmark::State& State)
{
    const size_t Idle = size_t(State.range(0));
    CSim Sim;
    CSsiSession Session(Sim);
    const double Before = Sim.RssKiB();
    CIdleLogins Logins(Sim, Idle);
    State.counters["RssKiBPerIdle"] = (Sim.RssKiB() - Before) / double(Idle);
    ComputerIndexTrips(State, Session.Client());
}

void Idle_Ref(benchmark::State& State)
{
    CSim Sim;
    CSsiSession Session(Sim);
    ComputerIndexTrips(State, Session.Client());
}

// A system file of Bytes bytes in binaries of 32 KiB, the largest the text form keeps.
TQmfRef<CQmfCfgFile> BigFile(size_t Bytes)
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("big", 0, 1, 0));
    const std::vector<uint8_t> Chunk(32768, 0xA5);
    for (uint32_t i = 0; i < Bytes / Chunk.size(); ++i)
        FileP->Root()->AddValue("data", i + 1)->Set(Chunk.data(), uint32_t(Chunk.size()));
    return FileP;
}

size_t MiB(benchmark::State& State)
{
    return size_t(State.range(0)) << 20;
}

void GetFile_Ours(benchmark::State& State)
{
    CSim Sim;
    CSsiSession Session(Sim);
    TQmfRef<CQmfCfgFile> FileP = BigFile(MiB(State));
    if (Session.Client().SysFile_Put(FileP, false) != 0) State.SkipWithError("put failed");
    for (auto _ : State) {
        TQmfRef<CQmfCfgFile> GotP;
        if (Session.Client().SysFile_Get("big", false, &GotP) != 0)
            State.SkipWithError("get failed");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(MiB(State)));
}

void PutFile_Ours(benchmark::State& State)
{
    CSim Sim;
    CSsiSession Session(Sim);
    TQmfRef<CQmfCfgFile> FileP = BigFile(MiB(State));
    for (auto _ : State) {
        if (Session.Client().SysFile_Put(FileP, false) != 0) State.SkipWithError("put failed");
        // The next put carries the data version this one stored.
        FileP->SetDataVersion(FileP->GetDataVersion() + 1);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(MiB(State)));
}

// The raw copy: a command, then the bytes one way (and for a put a 4-byte answer back).
void Copy_Ref(benchmark::State& State, uint32_t Op)
{
    CPeer Peer("raw-copy");
    const int Fd = TcpConnect(Peer.Port());
    const CopyCommand Cmd{Op, uint32_t(MiB(State))};
    std::vector<uint8_t> Data(Cmd.Size, 0xA5);
    for (auto _ : State) {
        uint32_t Answer = 0;
        bool Ok = WriteAll(Fd, reinterpret_cast<const uint8_t*>(&Cmd), sizeof Cmd);
        if (Op == CopyCommand::Put)
            Ok = Ok && WriteAll(Fd, Data.data(), Data.size()) &&
                 ReadAll(Fd, reinterpret_cast<uint8_t*>(&Answer), sizeof Answer);
        else
            Ok = Ok && ReadAll(Fd, Data.data(), Data.size());
        if (!Ok) State.SkipWithError("raw copy failed");
    }
    ::close(Fd);
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(MiB(State)));
}

void GetFile_Ref(benchmark::State& State)
{
    Copy_Ref(State, CopyCommand::Get);
}

void PutFile_Ref(benchmark::State& State)
{
    Copy_Ref(State, CopyCommand::Put);
}

} // namespace

BENCHMARK(Idle_Ours)
    ->Name("SimIdle/Ours")
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Idle_Ref)->Name("SimIdle/Ref")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GetFile_Ours)
    ->Name("GetFile/Ours")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GetFile_Ref)
    ->Name("GetFile/Ref")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PutFile_Ours)
    ->Name("PutFile/Ours")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PutFile_Ref)
    ->Name("PutFile/Ref")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
