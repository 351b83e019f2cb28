// A small scriptable server on the library's serving side: sessions whose request handling a
// test (or the simulator) supplies, and faults on demand — refused logins, delayed or dropped
// answers, a stream cut in the middle of a frame, malformed frames, a cut at any moment.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/CTriServer.h"
#include "ZerER/CTriServerFactory.h"
#include "ZerER/CTriService.h"
#include "ZerER/TriConfig.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CKitServer;

// A protocol as the kit serves it: its configuration and the factory of incoming PDUs.
struct CKitProtocol
{
    const TriConfig* ConfigP;
    std::function<TQmfRef<CTriPdu>(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen,
                                   uint32_t OdaLen)>
        NewPdu;
};

// What happened to a session, in order (for tests to wait on).
enum class KitEvent
{
    Request,
    Event,
    Break,
    Reconnect,
    Disconnect,
};

class CKitSession : public CTriServer
{
public:
    CKitSession(CKitServer* KitP, const char* AcctIDP, const char* AcctPWP, const char* PeerP,
                uint32_t SessionID, const TriConfig* ConfigP);

    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Disconnect(uint32_t Result) override;
    void Notify_DisconnectFail(uint32_t) override {}
    void Notify_Break() override;
    void Notify_Reconnect() override;

    // Transport thread: the next frame this session sends goes out only up to CutBytes bytes
    // (at most 256), after which the connection fails as if the network cut it.
    void CutNextFrame(uint32_t CutBytes) { m_CutBytes = CutBytes; }
    // Transport thread: the connection fails now as if cut (the session is held for its client
    // to come back).
    void CutNow();
    // Transport thread: bytes go out on the connection as they stand (at most 256).
    void SendRaw(const std::vector<uint8_t>& Bytes);

    uint32_t DisconnectResult() const { return m_DisconnectResult.load(); }

    void _Tx(TQmfRef<CTriPdu> PduP) override;

private:
    CKitServer* m_KitP;
    uint32_t m_CutBytes = 0;
    std::atomic<uint32_t> m_DisconnectResult{0};
};

// One served protocol on one port. Methods may be called on any thread unless noted; the
// request handler and the session hooks run on the transport thread.
class CKitServer : public CTriServerFactory
{
public:
    // Called for every request (RspP set) and event (RspP null). Answer through RspP now, or
    // later by keeping a copy of the reference; a request neither answered nor kept is
    // answered by DefaultAnswer, when there is one, and otherwise left to its time-out.
    using RequestFn = std::function<void(CKitSession& Session, TQmfRef<CTriPdu> PduP,
                                         TQmfRef<CTriRspTx> RspP, bool LocalCongestion)>;
    // The answer to a request the handler did not answer; null leaves it unanswered.
    using DefaultFn = std::function<TQmfRef<CTriPdu>(CKitSession& Session, CTriPdu& Request)>;

    CKitServer(const CKitProtocol& Protocol, TQmfRef<CQmfLogSink> LogP = TQmfRef<CQmfLogSink>());
    ~CKitServer() override;
    CKitServer(const CKitServer&) = delete;
    CKitServer& operator=(const CKitServer&) = delete;

    // Serves the protocol on Port (0: a free port is chosen) of Type, on BindHostP (null: every
    // interface): 0 or the code.
    uint32_t Serve(uint16_t Port = 0, TriServerType Type = TriServer_Tcp,
                   const char* McAddressP = nullptr, const char* BindHostP = nullptr);
    // Ends the port and every session (with Stopped).
    void Stop();
    uint16_t Port() const { return m_Port; }
    TQmfRef<CTriService> ServiceP() const { return m_ServiceP; }

    void OnRequest(RequestFn Fn);
    void DefaultAnswer(DefaultFn Fn);
    // Connections that have not logged in within Ms are closed.
    void LoginTimeoutMs(uint32_t Ms);
    // The next Count logins are refused with Code.
    void RefuseLogins(uint32_t Code, uint32_t Count = 0xFFFFFFFF);
    // Logins with another password are refused with BadAccount (null: any password).
    void RequirePassword(const char* PasswordP);

    // Runs Fn on the transport thread and waits for it.
    void OnTask(const std::function<void()>& Fn);
    // Answers after Ms milliseconds (from the transport thread).
    static void AnswerLater(TQmfRef<CTriRspTx> RspP, TQmfRef<CTriPdu> PduP, uint32_t Ms);

    // Sessions made so far, newest last.
    std::vector<TQmfRef<CKitSession>> Sessions() const;
    TQmfRef<CKitSession> LastSession() const;
    uint32_t Logins() const { return m_Logins.load(); }
    uint32_t Refusals() const { return m_Refusals.load(); }
    uint64_t Requests() const { return m_Requests.load(); }
    std::vector<KitEvent> Events() const;

    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }
    const CKitProtocol& Protocol() const { return m_Protocol; }
    TQmfRef<CQmfLogSink> LogP() const { return m_LogP; }

    TQmfRef<CTriServer> MakeServer(const char* AcctIdP, const char* AcctPwP, const char* PeerP,
                                   TriTransportType Type, uint32_t Version,
                                   const TriConfig* ConfigP, uint32_t* ResultP) override;

private:
    friend class CKitSession;
    void Dispatch(CKitSession& Session, TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool Congestion);
    void Record(KitEvent Event);

    CKitProtocol m_Protocol;
    TQmfRef<CQmfLogSink> m_LogP;
    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CTriService> m_ServiceP;
    uint16_t m_Port = 0;
    mutable std::mutex m_Mutex;
    RequestFn m_OnRequest;
    DefaultFn m_Default;
    uint32_t m_RefuseCode = 0;
    uint32_t m_RefuseCount = 0;
    bool m_CheckPassword = false;
    std::string m_Password;
    uint32_t m_NextSessionID = 1;
    std::vector<TQmfRef<CKitSession>> m_Sessions;
    std::vector<KitEvent> m_Events;
    std::atomic<uint32_t> m_Logins{0};
    std::atomic<uint32_t> m_Refusals{0};
    std::atomic<uint64_t> m_Requests{0};
};
