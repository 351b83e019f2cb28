// The test bed the transport benchmarks share: a 64-byte PDU, a client that counts what it is
// told, the transport task with a served port answering requests with their own body, and the
// plain loopback sockets the references use.
#pragma once

#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/QmfAce.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "serverkit/CKitServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace QmBench {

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

inline TQmfRef<CTriPdu> NewBlob(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen, uint32_t)
{
    if (PduID != ReqID && PduID != RspID && PduID != EvtID) return TQmfRef<CTriPdu>();
    return TQmfRef<CTriPdu>(new (PoolP) CBlobPdu(PduID, PduLen, DummyArg{}));
}

// Room for 64 callers waiting on one connection at once.
inline const TriConfig BenchConfig = {10000,        4,      4, 10000, 60000, 2,
                                      {0x42, 0x43}, {0, 0}, 0, 64,    "bch"};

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

// The transport task of the process, started and stopped with the object.
class CTransport
{
public:
    CTransport()
    {
        QmfStartAce(0, 0, false);
        Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
    }
    ~CTransport()
    {
        Tri_Stop();
        QmfStopAce();
    }
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;
};

// The options of the benchmarks' servers: no history of what they served.
inline KitOptions QuietKitOptions()
{
    KitOptions O;
    O.KeepHistory = false;
    return O;
}

// A served port of the bench protocol that answers every request with its own body and counts
// the events it receives.
class CEchoServer
{
public:
    CEchoServer() : m_Kit(CKitProtocol{&BenchConfig, &NewBlob}, QuietKitOptions())
    {
        m_Kit.OnRequest([this](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
            if (!RspP) {
                m_Events.Add();
                return;
            }
            auto* AnswerP = new (m_Kit.PoolP().Get()) CBlobPdu(RspID, 0);
            std::memcpy(AnswerP->EncDataP(), PduP->EncDataP(), BodySize);
            RspP->Respond(TQmfRef<CTriPdu>(AnswerP));
        });
        m_Kit.Serve();
    }

    uint16_t Port() const { return m_Kit.Port(); }
    CKitServer& Kit() { return m_Kit; }
    CCounter m_Events;

private:
    CKitServer m_Kit;
};

// Clients (of the bench protocol, or another ClientT that counts its logins in m_Up) connected
// to Port on loopback, each logged in.
template <typename ClientT = CBenchClient>
std::vector<TQmfRef<ClientT>> ConnectClients(size_t Count, uint16_t Port)
{
    std::vector<TQmfRef<ClientT>> Clients;
    TriConnectUri Uri("127.0.0.1", Port, TriTransport_Tcp);
    for (size_t i = 0; i < Count; ++i) {
        Clients.emplace_back(new ClientT);
        Clients.back()->Connect(&Uri, "bench", "pw");
    }
    for (auto& ClientP : Clients)
        ClientP->m_Up.WaitFor(1);
    return Clients;
}

template <typename ClientT> void DisconnectClients(std::vector<TQmfRef<ClientT>>& Clients)
{
    for (auto& ClientP : Clients)
        ClientP->Disconnect();
    Clients.clear();
}

// One synchronous round trip of a blob; false when it failed.
inline bool BlobRoundTrip(CBenchClient& Client, uint32_t Seq)
{
    uint32_t Result = 1;
    TQmfRef<CTriPdu> RspP =
        Client.XactReq(TQmfRef<CTriPdu>(new CBlobPdu(ReqID, Seq)), &Result, "Rt");
    return Result == 0 && RspP;
}

// The transport task with an echo server and its clients in this process: both ends share the
// transport thread.
class CBed
{
public:
    explicit CBed(size_t Clients = 1) : m_Clients(ConnectClients(Clients, m_Echo.Port())) {}
    ~CBed() { DisconnectClients(m_Clients); }

    CBenchClient& Client(size_t i = 0) { return *m_Clients[i]; }
    TQmfRef<CKitSession> Session(size_t i) { return m_Echo.Kit().Sessions()[i]; }
    CCounter& ServerEvents() { return m_Echo.m_Events; }
    CKitServer& Kit() { return m_Echo.Kit(); }

private:
    CTransport m_Transport;
    CEchoServer m_Echo;
    std::vector<TQmfRef<CBenchClient>> m_Clients;
};

// A loopback listener on a free port, whose address goes to *AddrP.
inline int ListenLoopback(sockaddr_in* AddrP)
{
    const int L = ::socket(AF_INET, SOCK_STREAM, 0);
    *AddrP = sockaddr_in{};
    AddrP->sin_family = AF_INET;
    AddrP->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Len = sizeof *AddrP;
    ::bind(L, reinterpret_cast<sockaddr*>(AddrP), sizeof *AddrP);
    ::listen(L, 128);
    ::getsockname(L, reinterpret_cast<sockaddr*>(AddrP), &Len);
    return L;
}

inline void NoDelay(int Fd)
{
    const int One = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
}

// Loopback TCP: a connected pair, blocking, without send delay.
inline void TcpPair(int* AP, int* BP)
{
    sockaddr_in Addr;
    const int L = ListenLoopback(&Addr);
    *AP = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(*AP, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr);
    *BP = ::accept(L, nullptr, nullptr);
    ::close(L);
    NoDelay(*AP);
    NoDelay(*BP);
}

// A blocking loopback connection to Port without send delay; -1 when it fails.
inline int TcpConnect(uint16_t Port)
{
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(Port);
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0) {
        ::close(Fd);
        return -1;
    }
    NoDelay(Fd);
    return Fd;
}

inline bool WriteAll(int Fd, const uint8_t* P, size_t Len)
{
    while (Len > 0) {
        const ssize_t N = ::send(Fd, P, Len, MSG_NOSIGNAL);
        if (N <= 0) return false;
        P += N;
        Len -= size_t(N);
    }
    return true;
}

inline bool ReadAll(int Fd, uint8_t* P, size_t Len)
{
    while (Len > 0) {
        const ssize_t N = ::recv(Fd, P, Len, 0);
        if (N <= 0) return false;
        P += N;
        Len -= size_t(N);
    }
    return true;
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

} // namespace QmBench
