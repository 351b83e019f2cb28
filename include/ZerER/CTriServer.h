// One session of a serving port: an endpoint that a broken connection does not end at once, so
// that its client can come back and resume it.
#pragma once

#include "Qmf/CQmfMitMMap.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriEndpoint.h"

#include <atomic>
#include <cstdint>

class CTriProtocolService;
class CTriServer;

enum TriServerState : uint32_t
{
    TriServerState_Active = 0,
    // The connection broke; the client may resume the session until the hold time is over.
    TriServerState_Broken = 1,
    TriServerState_Ended = 2,
};

// The hold timer of a broken session, in the transport task's tick timer map.
class CTriServerTimeout : public CQmfMitMMapHandler, public CQmfPoolObj
{
public:
    explicit CTriServerTimeout(CTriServer* ServerP) : m_ServerP(ServerP) {}
    void HandleTimeout(uint32_t IntervalNum) override;
    // The timer map went away (the task ended) with the timer still set.
    void HandleCancel() override;

private:
    TQmfRef<CTriServer> m_ServerP;
};

// The embedding program derives its sessions from this (NewPdu, Notify_Req and the
// notifications) and makes them in its CTriServerFactory.
class CTriServer : public CTriEndpoint
{
public:
    // The credentials check a resuming login; the peer name becomes the host of the key name.
    CTriServer(const char* AcctIDP, const char* AcctPWP, const char* PeerP, uint32_t SessionID,
               const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    ~CTriServer() override;

    // Any thread: sends a request (its receiver called later on the transport thread) or an
    // event; refused with NoConnection (an event dropped) unless the session is active.
    uint32_t PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP);

    // The session will not be held after a break.
    void Close() { m_Closed = true; }
    bool Closed() const { return m_Closed; }
    // Any thread may look; only the transport thread changes it.
    uint32_t ServerState() const { return m_ServerState.load(std::memory_order_acquire); }
    CTriProtocolService* ServiceP() const { return m_ServiceP; }

    // Transport thread.
    void _PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP) override;
    void _Notify_Disconnect(uint32_t Result) override;
    void _Notify_Reconnect() override;
    void _Notify_Break();
    // Ends the session with Stopped, closing its connection.
    void _Stop();
    void _HoldExpired();
    void _HoldCancelled() { m_HoldP = nullptr; }
    void _SetService(CTriProtocolService* ServiceP) { m_ServiceP = ServiceP; }
    // The session takes a resuming connection and its peer name.
    void _Rebind(const char* PeerP);

private:
    void CancelHold();

    CTriProtocolService* m_ServiceP = nullptr;
    std::atomic<uint32_t> m_ServerState{TriServerState_Active};
    CTriServerTimeout* m_HoldP = nullptr;
    bool m_Closed = false;
};
