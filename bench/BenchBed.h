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

inline const TriConfig BenchConfig = {10000,        4,      4, 10000,  60000, 2,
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
