// One protocol served on a port: its configuration, the factory of its sessions and the table of
// live sessions.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriSessionCache.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriConnectUri.h"

#include <cstdint>

class CTriHandler;
class CTriPortService;
class CTriServer;
class CTriServerFactory;

// Transport thread only.
class CTriProtocolService : public CQmfPoolObj
{
public:
    CTriProtocolService(CTriPortService* PortP, CTriServerFactory* FactoryP,
                        const TriConfig* ConfigP);
    ~CTriProtocolService() override;

    // A new session for an EnvI0: 0 once the session and the handler are bound to each other,
    // else the factory's refusal.
    uint32_t MakeServer(CTriHandler* HandlerP, const char* AcctIdP, const char* AcctPwP,
                        TriTransportType Type, uint32_t Version);
    // The broken session SessionID takes the handler of an EnvI1: SessionGone, SessionBusy,
    // BadAccount, TransportMismatch, TransactionLost (its log cannot serve the peer's last
    // received serial number RspSerN) or 0.
    uint32_t BindServer(uint32_t SessionID, CTriHandler* HandlerP, const char* AcctIdP,
                        const char* AcctPwP, TriTransportType Type, uint32_t RspSerN);
    void RemoveServer(CTriServer* ServerP);
    // Stops every session (with Stop) or lets them run on unattached.
    void Revoke(bool Stop);

    const TriConfig* ConfigP() const { return m_ConfigP; }
    CTriPortService* PortP() const { return m_PortP; }
    CTriSessionCache& Sessions() { return m_Sessions; }

private:
    TQmfRef<CTriPortService> m_PortP;
    const TriConfig* m_ConfigP;
    CTriServerFactory* m_FactoryP;
    CTriSessionCache m_Sessions;
};
