// CSimProtocol: one interface on one port of the simulator, served by the server kit with the
// simulator's account check, its line for each connection and the service's answers.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriService.h"
#include "serverkit/CKitServer.h"

#include <cstdint>
#include <string>

class CSimService;
class CSimServiceState;
class CSimulator;

// The port, transport and interface a session runs on, for its lines.
struct SimPlace
{
    const CSimService* ServiceP;
    uint16_t Port;
    bool Tls;
};

class CSimProtocol
{
public:
    // Options are the simulator's: its log, pool, session ids and faults.
    CSimProtocol(CSimulator& Sim, const SimPlace& Place, const KitOptions& Options);

    uint32_t ServeOn(TQmfRef<CTriService> PortP) { return m_Kit.ServeOn(PortP); }
    // Lets go of the port, which the simulator revokes.
    void Stop() { m_Kit.Stop(); }
    CKitServer& Kit() { return m_Kit; }
    const CKitServer& Kit() const { return m_Kit; }
    const SimPlace& Place() const { return m_Place; }

private:
    // Transport thread, from the kit.
    uint32_t CheckLogin(const KitLogin& Login);
    void Serve(CKitSession& Session, CTriPdu& Request, CTriRspTx* RspP, bool Congestion);
    void SessionEvent(CKitSession& Session, KitEvent Event, uint32_t Result);
    // The one line for the connection that just ended.
    void Summarise(const CKitSession& Session, const std::string& Ending);

    CSimulator& m_Sim;
    SimPlace m_Place;
    // The service's state in this simulator, when it keeps one.
    CSimServiceState* m_StateP;
    CKitServer m_Kit;
};
