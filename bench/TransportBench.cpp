// The transport against plain sockets on loopback, in the same run: frames per second through one
// connection in both directions (against a blocking socket pair writing the same bytes), the
// synchronous round trip (against a raw TCP ping-pong of the same bytes), asynchronous
// throughput with a full window (against raw pipelined TCP), and 100 clients on one server
// (against 100 raw ping-pong connections served by one polling thread).
#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/QmfAce.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "serverkit/CKitServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t BodySize = 64;
constexpr uint32_t FrameSize = 24 + BodySize; // EnvPS and the body
constexpr uint32_t ReqID = 0x0001, RspID = 0x4001, EvtID = 0x8001;
constexpr uint32_t Window = 32;

// A 64-byte body carried as it stands.
struct BlobImage
{
    uint8_t EnvReserve[QmfPduEnvReserve];
    uint8_t Body[BodySize];
    void Encode() {}
    bool Decode() { return true; }
    static constexpr uint32_t NetSizeOf() { return BodySize; }
};

class CBlobPdu : public TQmfImagePdu<BlobImage>
{
public:
    CBlobPdu(uint32_t PduID, uint32_t Seq) : TQmfImagePdu<BlobImage>(PduID, 0)
    {
        std::memcpy(m_Image.Body, &Seq, sizeof Seq);
        UseLog(false);
    }
    CBlobPdu(uint32_t PduID, uint32_t Size, DummyArg) : TQmfImagePdu<BlobImage>(PduID, Size, {})
    {
        UseLog(false);
    }
};

TQmfRef<CTriPdu> NewBlob(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen, uint32_t)
{
    if (PduID != ReqID && PduID != RspID && PduID != EvtID) return TQmfRef<CTriPdu>();
    return TQmfRef<CTriPdu>(new (PoolP) CBlobPdu(PduID, PduLen, DummyArg{}));
}

const TriConfig BenchConfig = {10000,        4,      4, 10000,  60000, 2,
                               {0x42, 0x43}, {0, 0}, 0, Window, "bch"};

// Counts what arrives and lets a thread wait for a count.
class CCounter
{
public:
    void Add(uint64_t N = 1)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Count += N;
        if (m_Count >= m_Target) m_Cv.notify_all();
    }
    void WaitFor(uint64_t Target)
    {
        std::unique_lock<std::mutex> Lock(m_Mutex);
        m_Target = Target;
        m_Cv.wait(Lock, [&] { return m_Count >= Target; });
    }
    uint64_t Count()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Count;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cv;
    uint64_t m_Count = 0;
    uint64_t m_Target = ~uint64_t(0);
};

class CBenchClient : public CTriClient
{
public:
    CBenchClient()
        : CTriClient(&BenchConfig, QmfCreateMallocPool(0), TQmfRef<CQmfLogSink>(),
                     TQmfRef<CQmfLogSink>())
    {
    }
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override
    {
        return NewBlob(PoolP(), PduID, PduLen, OdaLen);
    }
    void Notify_Req(TQmfRef<CTriPdu>, CTriRspTx*, bool) override { m_Events.Add(); }
    void Notify_Connect() override { m_Up.Add(); }
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}

    CCounter m_Events;
    CCounter m_Up;
};

// The transport task, a served port answering requests with their own body, and clients.
class CBed
{
public:
    explicit CBed(size_t Clients = 1)
    {
        QmfStartAce(0, 0, false);
        Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
        m_Kit = std::make_unique<CKitServer>(CKitProtocol{&BenchConfig, &NewBlob});
        m_Kit->OnRequest(
            [this](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
                if (!RspP) {
                    m_ServerEvents.Add();
                    return;
                }
                auto* AnswerP = new (m_Kit->PoolP().Get()) CBlobPdu(RspID, 0);
                std::memcpy(AnswerP->EncDataP(), PduP->EncDataP(), BodySize);
                RspP->Respond(TQmfRef<CTriPdu>(AnswerP));
            });
        m_Kit->Serve();
        TriConnectUri Uri("127.0.0.1", m_Kit->Port(), TriTransport_Tcp);
        for (size_t i = 0; i < Clients; ++i) {
            m_Clients.emplace_back(new CBenchClient);
            m_Clients.back()->Connect(&Uri, "bench", "pw");
        }
        for (auto& ClientP : m_Clients)
            ClientP->m_Up.WaitFor(1);
    }
    ~CBed()
    {
        for (auto& ClientP : m_Clients)
            ClientP->Disconnect();
        m_Clients.clear();
        m_Kit.reset();
        Tri_Stop();
        QmfStopAce();
    }

    CBenchClient& Client(size_t i = 0) { return *m_Clients[i]; }
    TQmfRef<CKitSession> Session(size_t i) { return m_Kit->Sessions()[i]; }

    std::unique_ptr<CKitServer> m_Kit;
    std::vector<TQmfRef<CBenchClient>> m_Clients;
    CCounter m_ServerEvents;
};

// Loopback TCP: a connected pair, blocking, without send delay.
void TcpPair(int* AP, int* BP)
{
    const int L = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Len = sizeof Addr;
    ::bind(L, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr);
    ::listen(L, 128);
    ::getsockname(L, reinterpret_cast<sockaddr*>(&Addr), &Len);
    *AP = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(*AP, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr);
    *BP = ::accept(L, nullptr, nullptr);
    ::close(L);
    const int One = 1;
    ::setsockopt(*AP, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
    ::setsockopt(*BP, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
}

bool WriteAll(int Fd, const uint8_t* P, size_t Len)
{
    while (Len > 0) {
        const ssize_t N = ::send(Fd, P, Len, MSG_NOSIGNAL);
        if (N <= 0) return false;
        P += N;
        Len -= size_t(N);
    }
    return true;
}

bool ReadAll(int Fd, uint8_t* P, size_t Len)
{
    while (Len > 0) {
        const ssize_t N = ::recv(Fd, P, Len, 0);
        if (N <= 0) return false;
        P += N;
        Len -= size_t(N);
    }
    return true;
}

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

// A server thread answering every frame with one of the same size.
class CRawEcho
{
public:
    explicit CRawEcho(int Fd) : m_Fd(Fd), m_Thread([this] { Serve(); }) {}
    ~CRawEcho() { m_Thread.join(); }

private:
    void Serve()
    {
        uint8_t Frame[FrameSize];
        while (ReadAll(m_Fd, Frame, sizeof Frame) && WriteAll(m_Fd, Frame, sizeof Frame)) {
        }
        ::close(m_Fd);
    }

    int m_Fd;
    std::thread m_Thread;
};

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
