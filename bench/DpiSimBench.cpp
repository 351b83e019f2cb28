// The simulator's provisioning service (qmsim, a process of its own) against its floors, in the
// same run: AddDevice of one device at a time against a raw TCP ping-pong plus the database's
// own insert of that device (the provisioning store alone, in this process, on the same kind of
// file system); and paging through 100,000 devices with GetNextDeviceList, 1000 at a time,
// against a raw TCP copy of the same bytes page by page. Both report rows per second.
#include "Interface/CDpiClient.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/QmfAce.h"
#include "Tavrin/ModulePorts.h"
#include "ZerER/TriStart.h"
#include "bench/BenchBed.h"
#include "bench/BenchPeer.h"
#include "bench/BenchSim.h"
#include "qmsim/services/dpi/CSimDpiStore.h"
#include "qmsim/services/dpi/SimDpiSeed.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace QmBench;

constexpr uint32_t Population = 100000;
constexpr uint32_t PageRows = 1000;

class CDpiBenchClient : public CDpiClient
{
public:
    CDpiBenchClient() : CDpiClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
    void Notify_Connect() override { m_Up.Add(); }
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}

    CCounter m_Up;
};

// The transport and one provisioning client logged in to the simulator.
class CDpiSession
{
public:
    explicit CDpiSession(const CSim& Sim) : m_ClientP(new CDpiBenchClient)
    {
        using namespace Tavrin::QuillmorDotNet;
        TriConnectUri Uri(Sim.Address().c_str(),
                          uint16_t(ModulePort(ModuleType::System, TransportType::Tcp)),
                          TriTransport_Tcp);
        m_ClientP->Connect(&Uri, UserP, PasswordP);
        m_ClientP->m_Up.WaitFor(1);
    }
    ~CDpiSession() { m_ClientP->Disconnect(); }
    CDpiClient& Client() { return *m_ClientP; }

private:
    CTransport m_Transport;
    TQmfRef<CDpiBenchClient> m_ClientP;
};

// A device of the example population's account, HIX, scan group, plan and canned group.
void FillDevice(DpiDevice& Device, uint32_t PAddr)
{
    std::memset(&Device, 0, sizeof Device);
    Device.DeviceId = PAddr;
    std::strcpy(Device.LastName, "Bench");
    Device.AcctKey = 1;
    Device.Hix = 1;
    Device.ScanGroup = 1;
    Device.ServicePlan = 1;
    Device.CanGroupId = 1;
}

void AddDevice_Ours(benchmark::State& State)
{
    CSim Sim;
    CDpiSession Session(Sim);
    uint32_t PAddr = 10000;
    TDpiCltn<DpiDevice> Cltn(1, nullptr);
    DpiDevice& Device = Cltn.AddRow();
    for (auto _ : State) {
        FillDevice(Device, ++PAddr);
        if (Session.Client().AddDevice(Cltn) != 0) State.SkipWithError("AddDevice failed");
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
}

// A raw round trip, then the store's own insert of the device.
void AddDevice_Ref(benchmark::State& State)
{
    const std::string Dir = BenchTempDir();
    {
        CSimDpiStore Store(Dir + "/provisioning.db");
        SimDpiSeed(Store);
        const SimDpiTable& Devices = *SimDpiTableOf(DpiDevice::Layout);
        CPeer Peer("raw-echo");
        const int Fd = TcpConnect(Peer.Port());
        uint8_t Frame[FrameSize] = {0xF7};
        SimDpiRows Row(DpiDevice::Size);
        uint32_t PAddr = 10000;
        for (auto _ : State) {
            if (!WriteAll(Fd, Frame, sizeof Frame) || !ReadAll(Fd, Frame, sizeof Frame))
                State.SkipWithError("raw round trip failed");
            FillDevice(*reinterpret_cast<DpiDevice*>(Row.data()), ++PAddr);
            if (Store.Add(Devices, Row) != 0) State.SkipWithError("insert failed");
        }
        ::close(Fd);
    }
    std::filesystem::remove_all(Dir);
    State.SetItemsProcessed(int64_t(State.iterations()));
}

void PageDevices_Ours(benchmark::State& State)
{
    CSim Sim;
    CDpiSession Session(Sim);
    CDpiClient& Client = Session.Client();
    TDpiCltn<DpiDevice> Batch(PageRows, nullptr);
    for (uint32_t First = 10000; First < 10000 + Population; First += PageRows) {
        Batch.RowCnt(0);
        for (uint32_t i = 0; i < PageRows; ++i)
            FillDevice(Batch.AddRow(), First + i);
        if (Client.AddDevice(Batch) != 0) State.SkipWithError("populating failed");
    }
    uint64_t Rows = 0;
    for (auto _ : State) {
        Client.ResetDeviceCursor();
        for (;;) {
            TQmfRef<TDpiCltn<DpiDevice>> PageP;
            if (Client.GetNextDeviceList(PageRows, &PageP) != 0) {
                State.SkipWithError("GetNextDeviceList failed");
                break;
            }
            if (PageP->CurRowCnt() == 0) break;
            Rows += PageP->CurRowCnt();
        }
    }
    State.SetItemsProcessed(int64_t(Rows));
}

// The same pages' bytes copied from another process, one request each.
void PageDevices_Ref(benchmark::State& State)
{
    CPeer Peer("raw-copy");
    const int Fd = TcpConnect(Peer.Port());
    const CopyCommand Cmd{CopyCommand::Get, 4 + PageRows * DpiDevice::Size};
    std::vector<uint8_t> Data(Cmd.Size);
    uint64_t Rows = 0;
    for (auto _ : State) {
        for (uint32_t Page = 0; Page < Population / PageRows; ++Page) {
            if (!WriteAll(Fd, reinterpret_cast<const uint8_t*>(&Cmd), sizeof Cmd) ||
                !ReadAll(Fd, Data.data(), Data.size()))
                State.SkipWithError("raw copy failed");
            Rows += PageRows;
        }
    }
    ::close(Fd);
    State.SetItemsProcessed(int64_t(Rows));
}

} // namespace

BENCHMARK(AddDevice_Ours)->Name("AddDevice/Ours")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(AddDevice_Ref)->Name("AddDevice/Ref")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDevices_Ours)
    ->Name("PageDevices/Ours")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PageDevices_Ref)
    ->Name("PageDevices/Ref")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
