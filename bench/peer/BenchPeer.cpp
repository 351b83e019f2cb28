// The server side of the benchmarks, in a process of its own so that no transport thread is
// shared with the client being measured: our serving side answering the bench protocol, or plain
// sockets doing the same work for the references. Prints "port N" once it listens and serves
// until SIGTERM or SIGINT.
//
//   benchpeer echo        the transport's serving side, each request answered with its body
//   benchpeer cmi         the serving side of the messaging protocol, each device message
//                         (QPMsg) answered with its key, its address's next sequence number
//   benchpeer raw-echo    a thread per connection, each frame written back
//   benchpeer raw-login   a thread per connection: a login's bytes read, an answer's written
//   benchpeer raw-copy    a thread per connection running copy commands (bench/BenchPeer.h)
#include "bench/BenchPeer.h"
#include "Interface/CCmiRspTx.h"
#include "Interface/CmiPdu.h"
#include "Interface/CmiResultCodes.h"
#include "bench/BenchBed.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace QmBench;

void Echo(int Fd)
{
    uint8_t Frame[FrameSize];
    while (ReadAll(Fd, Frame, sizeof Frame) && WriteAll(Fd, Frame, sizeof Frame)) {
    }
}

void Login(int Fd)
{
    uint8_t Buf[LoginSize] = {};
    if (ReadAll(Fd, Buf, LoginSize)) WriteAll(Fd, Buf, AnswerSize);
    ReadAll(Fd, Buf, 1);
}

// Commands of one byte and a size: put (the bytes follow; a 4-byte answer when all are in) or
// get (the bytes are written).
void Copy(int Fd)
{
    std::vector<uint8_t> Data;
    CopyCommand Cmd;
    while (ReadAll(Fd, reinterpret_cast<uint8_t*>(&Cmd), sizeof Cmd)) {
        if (Data.size() < Cmd.Size) Data.resize(Cmd.Size);
        bool Ok;
        if (Cmd.Op == CopyCommand::Put) {
            uint32_t Answer = 0;
            Ok = ReadAll(Fd, Data.data(), Cmd.Size) &&
                 WriteAll(Fd, reinterpret_cast<uint8_t*>(&Answer), sizeof Answer);
        } else {
            Ok = WriteAll(Fd, Data.data(), Cmd.Size);
        }
        if (!Ok) return;
    }
}

// Accepts on a loopback listener until it is shut down, each connection served by a thread.
class CRawServer
{
public:
    explicit CRawServer(std::function<void(int)> ServeFn)
        : m_Listen(ListenLoopback(&m_Addr)), m_ServeFn(std::move(ServeFn)),
          m_Thread([this] { Accept(); })
    {
    }
    ~CRawServer()
    {
        ::shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listen);
        // Connection threads may still wait on their sockets; the process ends them.
        for (std::thread& T : m_Connections)
            T.detach();
    }
    uint16_t Port() const { return ntohs(m_Addr.sin_port); }

private:
    void Accept()
    {
        for (;;) {
            const int Fd = ::accept(m_Listen, nullptr, nullptr);
            if (Fd < 0) return;
            NoDelay(Fd);
            m_Connections.emplace_back([this, Fd] {
                m_ServeFn(Fd);
                ::close(Fd);
            });
        }
    }

    sockaddr_in m_Addr;
    int m_Listen;
    std::function<void(int)> m_ServeFn;
    std::vector<std::thread> m_Connections;
    std::thread m_Thread;
};

// The messaging server of the messaging benchmark: device messages get their keys, anything
// else the unsupported answer.
class CMsgServer
{
public:
    CMsgServer()
        : m_Kit(CKitProtocol{&TriConfigs::Cmi, nullptr, &CmiPdus(), 0,
                             CmiRc::TransactionNotSupported},
                QuietKitOptions())
    {
        m_Kit.OnRequest(
            [this](CKitSession& Session, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
                if (!RspP) return;
                auto* MsgP = dynamic_cast<CCmiPdu_ReqPMsg*>(PduP.Get());
                if (!MsgP) {
                    Session.AnswerUnsupported(*PduP, *RspP);
                    return;
                }
                CmiMessageKey Key{0, ++m_Msn};
                CmiMsgHead Head;
                MsgP->Value(&Head);
                Key.DeviceId = Head.PAddr;
                TQmfRef<CCmiRspTx_MsgKey>(new (m_Kit.PoolP().Get())
                                              CCmiRspTx_MsgKey(m_Kit.PoolP(), RspP.Get(), "PMsg"))
                    ->Respond(Key);
            });
        m_Kit.Serve();
    }
    uint16_t Port() const { return m_Kit.Port(); }

private:
    CKitServer m_Kit;
    // Transport thread only.
    uint32_t m_Msn = 0;
};

void WaitForStop()
{
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGTERM);
    sigaddset(&Set, SIGINT);
    int Signal = 0;
    sigwait(&Set, &Signal);
}

void Ready(uint16_t Port)
{
    std::printf("port %u\n", unsigned(Port));
    std::fflush(stdout);
}

// Serves with the transport's serving side until stopped.
template <typename ServerT> int Serve()
{
    CTransport Transport;
    {
        ServerT Server;
        Ready(Server.Port());
        WaitForStop();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocked in every thread, taken by sigwait.
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGTERM);
    sigaddset(&Set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &Set, nullptr);

    const std::string Kind = argc > 1 ? argv[1] : "";
    if (Kind == "echo") return Serve<CEchoServer>();
    if (Kind == "cmi") return Serve<CMsgServer>();
    std::function<void(int)> ServeFn;
    if (Kind == "raw-echo") ServeFn = Echo;
    if (Kind == "raw-login") ServeFn = Login;
    if (Kind == "raw-copy") ServeFn = Copy;
    if (!ServeFn) {
        std::fprintf(stderr, "usage: benchpeer echo|cmi|raw-echo|raw-login|raw-copy\n");
        return 2;
    }
    CRawServer Server(ServeFn);
    Ready(Server.Port());
    WaitForStop();
    return 0;
}
