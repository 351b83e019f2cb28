// The simulator's server sessions, and the factory that makes them for one interface on one
// port.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriServer.h"
#include "ZerER/CTriServerFactory.h"

#include <atomic>
#include <cstdint>
#include <string>

class CSimService;
class CSimServiceState;
class CSimulator;

// The port, transport and interface a session runs on, for its summary lines.
struct SimPlace
{
    const CSimService* ServiceP;
    uint16_t Port;
    bool Tls;
};

// Every notification runs on the transport thread.
class CSimSession : public CTriServer
{
public:
    CSimSession(CSimulator& Sim, const SimPlace& Place, const char* AcctIDP, const char* AcctPWP,
                const char* PeerP, uint32_t SessionID, const TriConfig* ConfigP);

    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override;
    void Notify_Reconnect() override;
    void Notify_Disconnect(uint32_t Result) override;
    void Notify_DisconnectFail(uint32_t) override {}

    // The connection of the moment fails as if the network had cut it (the session is held for
    // its client to resume it). Transport thread.
    void _Cut();

    const SimPlace& Place() const { return m_Place; }
    CSimulator& Sim() const { return m_Sim; }

private:
    // The one line for the connection that just ended.
    void Summarise(const std::string& Ending);

    CSimulator& m_Sim;
    SimPlace m_Place;
    // The service's state in this simulator, when it keeps one.
    CSimServiceState* m_StateP;
    std::string m_Peer;
    bool m_Attached = true;
    uint64_t m_Requests = 0;
    uint64_t m_Unsupported = 0;
    uint64_t m_Events = 0;
};

// Makes the sessions of one interface on one port: checks the account, refuses with BadAccount.
class CSimProtocol : public CTriServerFactory
{
public:
    CSimProtocol(CSimulator& Sim, const SimPlace& Place) : m_Sim(Sim), m_Place(Place) {}

    TQmfRef<CTriServer> MakeServer(const char* AcctIdP, const char* AcctPwP, const char* PeerP,
                                   TriTransportType Type, uint32_t Version,
                                   const TriConfig* ConfigP, uint32_t* ResultP) override;

private:
    CSimulator& m_Sim;
    SimPlace m_Place;
};
