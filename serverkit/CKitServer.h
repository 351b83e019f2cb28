// The server kit: the one serving side that the tests and the simulator build on. A CKitServer
// serves one protocol on one port through the library's serving side and makes its sessions
// (CKitSession); the program that embeds it supplies the handling of requests and the hooks
// for logins and session events. Faults come on demand: refused logins, and from its fault list
// (CKitFaults), per request identifier, answers with a given code, delayed or dropped answers, a
// stream cut before, after or in the middle of an answer, malformed bytes, and refused logins.
#pragma once

#include "Interface/CIfPduFactory.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfTrashOda.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/CTriServer.h"
#include "ZerER/CTriServerFactory.h"
#include "ZerER/CTriService.h"
#include "ZerER/TriConfig.h"
#include "serverkit/CKitFaults.h"
#include "serverkit/CKitSession.h"
#include "serverkit/KitProtocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A login as the factory receives it.
struct KitLogin
{
    const char* AcctIdP;
    const char* AcctPwP;
    const char* PeerP;
    TriTransportType Type;
    uint32_t Version;
};

// Where a server logs and what the servers of one program share.
struct KitOptions
{
    // The port's log and the sessions' topic log.
    TQmfRef<CQmfLogSink> LogP;
    // The sessions' main log.
    TQmfRef<CQmfLogSink> MainLogP;
    // Null: a pool of the server's own.
    TQmfRef<CQmfPool> PoolP;
    // The next session id, for servers whose sessions are numbered together; null: the
    // server's own count from 1.
    std::shared_ptr<std::atomic<uint32_t>> SessionIDsP;
    // Null: a fault list of the server's own.
    std::shared_ptr<CKitFaults> FaultsP;
    // Ended sessions (up to 256) and the list of events are kept for a test to look at; a
    // server that runs for long keeps neither.
    bool KeepHistory = true;
};

// What a server has served so far.
struct KitFigures
{
    // Sessions whose connection is up now.
    uint32_t Connections = 0;
    // Logins accepted (each a new session), requests and events received, faults applied.
    uint64_t Sessions = 0;
    uint64_t Requests = 0;
    uint64_t Faults = 0;
    // Sessions ended because their client did not read what was sent (the transmit queue full).
    uint64_t TxQueueFull = 0;
    // Wire bytes of every session, ended or not.
    uint64_t BytesIn = 0;
    uint64_t BytesOut = 0;
};

KitFigures& operator+=(KitFigures& Sum, const KitFigures& More);

// Methods may be called on any thread unless noted; the handler, the hooks and the sessions'
// notifications run on the transport thread.
class CKitServer : public CTriServerFactory
{
public:
    // Called for every request (RspP set) and event (RspP null) that no fault took. Answer
    // through RspP now, or later by keeping a copy of the reference; a request neither answered
    // nor kept runs into its time-out.
    using RequestFn = std::function<void(CKitSession& Session, TQmfRef<CTriPdu> PduP,
                                         TQmfRef<CTriRspTx> RspP, bool LocalCongestion)>;
    // 0 to accept a login, or the code that refuses it.
    using LoginFn = std::function<uint32_t(const KitLogin& Login)>;
    // A session's Break, Reconnect or Disconnect (with its result), after the kit's record.
    using SessionFn = std::function<void(CKitSession& Session, KitEvent Event, uint32_t Result)>;

    CKitServer(const CKitProtocol& Protocol, TQmfRef<CQmfLogSink> LogP = TQmfRef<CQmfLogSink>());
    CKitServer(const CKitProtocol& Protocol, KitOptions Options);
    ~CKitServer() override;
    CKitServer(const CKitServer&) = delete;
    CKitServer& operator=(const CKitServer&) = delete;

    // Serves the protocol on Port (0: a free port is chosen) of Type, on BindHostP (null: every
    // interface): 0 or the code.
    uint32_t Serve(uint16_t Port = 0, TriServerType Type = TriServer_Tcp,
                   const char* McAddressP = nullptr, const char* BindHostP = nullptr);
    // Serves the protocol on a port that the caller opened: 0 or the code. Revoking the port
    // ends the service; Stop only lets go of it.
    uint32_t ServeOn(TQmfRef<CTriService> PortP);
    // Ends the port that Serve opened and every session (with Stopped).
    void Stop();
    uint16_t Port() const { return m_Port; }
    TQmfRef<CTriService> ServiceP() const { return m_ServiceP; }

    void OnRequest(RequestFn Fn);
    void CheckLogin(LoginFn Fn);
    void OnSession(SessionFn Fn);
    // Connections that have not logged in within Ms are closed.
    void LoginTimeoutMs(uint32_t Ms);
    // Of the port it serves, for connections accepted afterwards (CTriPortService).
    void TxQueueLimit(uint32_t Bytes);
    // The next Count logins are refused with Code (before the login check).
    void RefuseLogins(uint32_t Code, uint32_t Count = 0xFFFFFFFF);
    CKitFaults& Faults() const { return *m_FaultsP; }

    // Runs Fn on the transport thread and waits for it.
    void OnTask(const std::function<void()>& Fn);
    // Answers after Ms milliseconds (from the transport thread).
    static void AnswerLater(TQmfRef<CTriRspTx> RspP, TQmfRef<CTriPdu> PduP, uint32_t Ms);

    // Sessions made so far, newest last (without KeepHistory: the live ones).
    std::vector<TQmfRef<CKitSession>> Sessions() const;
    TQmfRef<CKitSession> LastSession() const;
    uint32_t Logins() const { return m_Logins.load(); }
    uint32_t Refusals() const { return m_Refusals.load(); }
    uint64_t Requests() const { return m_Requests.load(); }
    std::vector<KitEvent> Events() const;
    // Transport thread.
    KitFigures Figures() const;

    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }
    const CKitProtocol& Protocol() const { return m_Protocol; }
    TQmfRef<CQmfLogSink> LogP() const { return m_Options.LogP; }
    TQmfRef<CQmfLogSink> MainLogP() const { return m_Options.MainLogP; }
    // The protocol's general response carrying Result, or null when it has none or it cannot
    // be made.
    TQmfRef<CTriPdu> GeneralResponse(uint32_t Result) const;

    TQmfRef<CTriServer> MakeServer(const char* AcctIdP, const char* AcctPwP, const char* PeerP,
                                   TriTransportType Type, uint32_t Version,
                                   const TriConfig* ConfigP, uint32_t* ResultP) override;

private:
    friend class CKitSession;
    TQmfRef<CTriPdu> NewPdu(CKitSession& Session, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen);
    // A sink for a PDU the protocol refused (the trash when memory runs out).
    TQmfRef<CTriPdu> NewSink(uint32_t PduID, uint32_t OdaLen);
    void Dispatch(CKitSession& Session, TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool Congestion);
    void Record(KitEvent Event);
    void CountFault() { ++m_Faults; }
    void SessionEvent(CKitSession& Session, KitEvent Event, uint32_t Result);
    // Drops the oldest ended sessions beyond what is kept (under m_Mutex).
    void PruneEnded();

    CKitProtocol m_Protocol;
    KitOptions m_Options;
    TQmfRef<CQmfPool> m_PoolP;
    std::shared_ptr<CKitFaults> m_FaultsP;
    std::shared_ptr<std::atomic<uint32_t>> m_SessionIDsP;
    // The receive rules of the protocol's table, when it gives no NewPdu (transport thread).
    std::unique_ptr<CIfPduFactory> m_FactoryP;
    TQmfRef<CQmfTrashPdu> m_TrashPduP;
    TQmfRef<CQmfTrashOda> m_TrashOdaP;
    TQmfRef<CTriService> m_ServiceP;
    bool m_OwnsPort = false;
    uint16_t m_Port = 0;
    mutable std::mutex m_Mutex;
    RequestFn m_OnRequest;
    LoginFn m_CheckLogin;
    SessionFn m_OnSession;
    uint32_t m_RefuseCode = 0;
    uint32_t m_RefuseCount = 0;
    std::vector<TQmfRef<CKitSession>> m_Sessions;
    std::vector<KitEvent> m_Events;
    std::atomic<uint32_t> m_Logins{0};
    std::atomic<uint32_t> m_Refusals{0};
    std::atomic<uint64_t> m_Requests{0};
    std::atomic<uint64_t> m_Faults{0};
    // Of the sessions that ended (transport thread).
    uint64_t m_TxQueueFull = 0;
    uint64_t m_EndedBytesIn = 0;
    uint64_t m_EndedBytesOut = 0;
};
