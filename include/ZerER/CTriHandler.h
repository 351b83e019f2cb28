// The connection handler: drives one ZerER connection on the transport thread, from the
// transport connect and the login handshake through the frames of a session to its teardown.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriFrameReader.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriTxCell.h"
#include "ZerER/TriConnectUri.h"

#include <ace/Event_Handler.h>

#include <cstdarg>
#include <cstdint>

class CTriClient;
class CTriConnector;
class CTriEndpoint;
class CTriPortService;
class CTriSock;
class CTriTask;

// One handler per connection: a client makes a new one for every connection attempt, a serving
// port one per accepted stream. Registered with the transport task's reactor; destroyed only by
// the task's deferred deletion after it has been closed, so no callback reaches a deleted
// handler.
//
// Input is read in blocks and cut into frames by a CTriFrameReader: every byte read goes at once
// into the envelope being assembled, the body or out-of-line data of the PDU being received, or
// is dropped, so nothing of a partial frame stays behind in the shared receive area. Large rest
// of a body or of out-of-line data is read straight into the PDU.
class CTriHandler : public ACE_Event_Handler, private CTriFrameReader::CSink
{
public:
    enum TriHandlerType : uint32_t
    {
        Handler_Client = 0,
        // A client that re-establishes its session and resumes it with replay.
        Handler_ClientResume = 1,
        Handler_Server = 2,
    };

    enum TriReadState : uint32_t
    {
        Read_Kind = 3,
        Read_EnvR = 4,
        Read_EnvP = 5,
        Read_EnvPA = 6,
        Read_EnvPS = 7,
        Read_EnvPAS = 8,
        Read_EnvI0 = 9,
        Read_EnvI1 = 10,
        Read_EnvA = 11,
        Read_Body = 12,
        Read_Oda = 13,
        Read_Failed = 14,
    };

    enum TriConnectState : uint32_t
    {
        ConnectState_Created = 0,
        // Client: transport connection in progress.
        ConnectState_Connecting = 1,
        // Client: transport up (TLS handshake, then login), waiting for EnvA or EnvR.
        ConnectState_LoginSent = 2,
        // Server: waiting for EnvI0 or EnvI1 (after the TLS handshake).
        ConnectState_AwaitLogin = 3,
        ConnectState_LoggedIn = 4,
        ConnectState_Closing = 5,
    };

    enum TriRegisteredState : uint32_t
    {
        TriRegister_None = 0,
        TriRegister_Registered = 1,
        TriRegister_Removing = 2,
        TriRegister_Closed = 3,
    };

    // The connect timer's period: it counts the connect time-out down.
    static constexpr uint32_t ConnectPollMs = 250;
    static constexpr uint32_t PeerNameSize = 64;
    // Login refusals answered with EnvR on one connection; the next one closes it.
    static constexpr uint32_t MaxRefusals = 3;
    // Out-of-line data announced beyond this ends the connection with BadPduLength.
    static constexpr uint32_t MaxOdaLen = 64u << 20;
    // Bytes read per input event at most, so that one busy connection does not starve others.
    static constexpr uint32_t ReadBudget = 256u << 10;
    // The rest of a body or of out-of-line data of at least this many bytes is read straight
    // into the PDU instead of through the shared receive area.
    static constexpr uint32_t DirectReadMin = 16u << 10;
    // Bytes that may wait behind the cell being written before a connection takes no more.
    static constexpr uint32_t DefaultTxQueueLimit = 4u << 20;

    // A served connection on an accepted stream (taken over). LoginTimeoutMs bounds the time to
    // a login (0: none).
    CTriHandler(TQmfRef<CTriPortService> ServiceP, CTriSock* StreamP, uint32_t LoginTimeoutMs);
    // A client connection; Reconnect re-establishes the client's session.
    CTriHandler(TQmfRef<CTriClient> ClientP, bool Reconnect);
    ~CTriHandler() override;
    CTriHandler(const CTriHandler&) = delete;
    CTriHandler& operator=(const CTriHandler&) = delete;

    // Server: registers for input, starts the login time-out and the TLS handshake. A handle
    // the reactor refuses closes the connection at once.
    void Accepted();
    // Client: opens the stream and starts the connect; UnknownTransport for a transport other
    // than TCP or SSL, Stopped when the task no longer runs, else 0.
    uint32_t Connect(const TriConnectUri* UriP);
    // Registers for input with the task's reactor; false (and nothing registered) when the
    // reactor refuses the handle.
    bool Register();
    void Bind(TQmfRef<CTriEndpoint> EndpointP);
    void Unbind(bool Delete);
    void Disconnect() { InitiateClose(); }

    // A cell that comes while the transmit queue is full ends the connection with
    // RemoteCongestion: the peer does not read what it asked for.
    void Tx(TQmfRef<CTriTxCell> CellP);
    void Tx(TQmfRef<CTriPdu> PduP);
    // The limit of TxFull (0: none); set by the client or the serving port before the first
    // transmission.
    void TxQueueLimit(uint32_t Bytes) { m_TxLimit = Bytes; }
    // TxQueueLimit bytes or more wait behind the cell being written. A client refuses its
    // requests with LocalCongestion meanwhile.
    bool TxFull() const;
    void TxEnvI();
    void TxEnvA();
    void TxEnvR(uint32_t Result);
    // Queues bytes as they stand (at most CTriTxCell::EnvelopeSize), for test servers.
    void TxRaw(const void* DataP, uint32_t Len);
    // Fails the connection with Result once everything queued has been written (at once when
    // nothing waits), for test servers that cut a stream.
    void FailWhenSent(uint32_t Result);

    int handle_input(ACE_HANDLE Handle) override;
    int handle_output(ACE_HANDLE Handle) override;
    int handle_timeout(const ACE_Time_Value& Now, const void* ArgP) override;
    int handle_close(ACE_HANDLE Handle, ACE_Reactor_Mask Mask) override;
    ACE_HANDLE get_handle() const override;

    void HandleFailure(uint32_t Result);
    void Client_HandleFailure(uint32_t Result);
    void Server_HandleFailure(uint32_t Result);
    void InitiateClose();

    uint32_t ConnectState() const { return m_ConnectState; }
    uint32_t ReadState() const
    {
        return m_ReadState == Read_Failed ? uint32_t(Read_Failed) : m_Reader.ReadState();
    }
    uint32_t RegisteredState() const { return m_Registered; }
    uint32_t HandlerType() const { return m_Type; }
    const char* PeerNameP() const { return m_PeerName; }
    CTriSock* StreamP() const { return m_StreamP; }
    CTriConnector* ConnectorP() const { return m_ConnectorP; }
    CTriEndpoint* EndpointP() const { return m_EndpointP; }
    bool WakeupPending() const { return m_WakeupPending; }
    // Reads from the stream; a length of 0 returns 0 without reading.
    int32_t Rx(void* BufP, uint32_t Len);

    void LogEvent(char Level, const char* FmtP, ...) __attribute__((format(printf, 3, 4)));
    // Client: records why this connection failed as the endpoint's reason, after the server's
    // host and port; the first call of a connection decides, later ones (the consequences) are
    // ignored.
    void Blame(const char* FmtP, ...) __attribute__((format(printf, 2, 3)));

    // Every live handler: the task closes them all when it stops.
    static void CloseAll(uint32_t Result);
    static uint32_t LiveCount();

private:
    // Timer arguments: which of the handler's timers fired.
    static constexpr char TimerConnectPoll = 0;
    static constexpr char TimerLogin = 0;
    static constexpr char TimerResume = 0;

    void Init();
    void ReadInput();
    bool OnEnvelope(const CTriEnvDecoder& Env) override;
    TQmfRef<CTriPdu> OnPduHead(const TriRxPduHead& Head) override;
    bool OnPdu(TQmfRef<CTriPdu> PduP) override;
    void OnImproper(uint8_t Kind) override;
    bool OnEnvA(const TriEnv_A& E);
    bool OnEnvR(const TriEnv_R& E);
    bool OnEnvI0(const TriEnv_I0& E);
    bool OnEnvI1(const TriEnv_I1& E);
    // Client: watches the connecting handle for its outcome (false when the reactor refuses it).
    bool WatchConnect();
    void UnwatchConnect();
    void ConnectReady();
    // Client: the transport connect completed.
    void TransportUp();
    void StartLogin();
    void StepHandshake();
    void LoginReady();
    void RunTxQueue();
    // Follows up a transmit queue result (a CTriSock::OpResult).
    void AfterTx(uint32_t Result);
    // Whether an envelope may come now; otherwise logs the line for what is wrong and fails
    // (ImproperEnvelope for the wrong role, UnexpectedEnvelope at the wrong moment).
    bool EnvelopeAllowed(bool RightRole, const char* WrongRoleP, bool RightState,
                         const char* WrongStateP);
    // Answers a refused login with EnvR while refusals are left; false once the connection
    // failed instead.
    bool Refuse(uint32_t Result);
    void FailLogin(uint32_t ConnectResult, uint32_t ReconnectResult);
    bool Resuming() const { return m_Type == Handler_ClientResume; }
    void UpdateWriteInterest();
    void CancelTimer();
    long StartTimer(const void* ArgP, uint32_t DeltaMs, uint32_t IntervalMs);
    void Closed();
    bool Alive() const;
    // The stream's failure text, or "connection lost" when it recorded none.
    const char* StreamFailureText() const;

    uint32_t m_Refusals = 0;
    TriHandlerType m_Type;
    CTriSock* m_StreamP = nullptr;
    CTriConnector* m_ConnectorP = nullptr;
    TQmfRef<CTriEndpoint> m_EndpointP;
    TQmfRef<CTriPortService> m_ServiceP;
    CTriFrameReader m_Reader;
    uint32_t m_ReadState = Read_Kind; // Read_Failed once failed; else the reader's state
    uint32_t m_ConnectState;
    uint32_t m_ConnectTicks = 0;
    long m_ConnectTimerID = -1;
    long m_ResumeTimerID = -1;
    bool m_WakeupPending = false;
    bool m_ConnectWatched = false; // the connecting handle is in the reactor for its outcome
    uint32_t m_Registered = TriRegister_None;
    bool m_Handshaking = false;
    bool m_TxBlocked = false;    // the queue waits for the stream
    bool m_TxWaitsRead = false;  // ... and the stream for read readiness (TLS)
    bool m_RxWantsWrite = false; // a read waits for write readiness (TLS)
    uint32_t m_FailWhenSent = 0;
    uint32_t m_LoginTimeoutMs = 0;
    uint32_t m_TxLimit = DefaultTxQueueLimit;
    uint64_t m_BytesOutCounted = 0; // of the stream's BytesOut, what the endpoint has counted
    CTriTask* m_TaskP;
    char m_PeerName[PeerNameSize] = {};
    // Client: the server's "host:port", for the reasons of failures.
    char m_Target[TriConnectUri::HostSize + 8] = {};
    bool m_Blamed = false;
    CTriHandler* m_PrevP = nullptr;
    CTriHandler* m_NextP = nullptr;
};
