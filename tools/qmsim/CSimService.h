// CSimService: one interface as the simulator serves it: its protocol, the requests it knows
// and how it answers them. Each interface has one file under services/ that defines it.
#pragma once

#include "Interface/IfPduSet.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/TriConfig.h"
#include "serverkit/KitProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKitSession;
class CQmfCfgNode;
class CSimulator;

// What a service that keeps state is given when a simulator starts serving.
struct SimServiceContext
{
    CSimulator& Sim;
    // The simulator's data directory, which exists.
    std::string DataDir;
    // The address served.
    std::string Address;
};

// The state of one service in one simulator (files, tables, watching sessions). Made before
// the simulator serves its ports and destroyed after it stopped them; used on the transport
// thread only in between.
class CSimServiceState
{
public:
    virtual ~CSimServiceState() = default;

    // As CSimService::Answer, for this simulator.
    virtual bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) = 0;
    // The session resumed after its connection broke.
    virtual void Resumed(CKitSession&) {}
    // The session has ended: nothing of it may be kept.
    virtual void Ended(CKitSession& Session) = 0;
    // A command of the control socket for this interface (see CSimControl): the text of its
    // answer; std::runtime_error with the reason when it is refused.
    virtual std::string Control(CQmfCfgNode& Command);
};

class CSimService
{
public:
    // An interface without a table: GeneralRspID is its general response, whose one value is
    // a result code; Unsupported is the code that answers a request the service does not know.
    CSimService(const char* NameP, const TriConfig& Config, uint32_t GeneralRspID,
                uint32_t Unsupported)
        : m_NameP(NameP), m_Protocol{&Config, nullptr, nullptr, GeneralRspID, Unsupported, true}
    {
    }
    // An interface with its table, which gives the receive rules and the general response.
    CSimService(const char* NameP, const TriConfig& Config, const CIfPduSet& Pdus,
                uint32_t Unsupported)
        : m_NameP(NameP), m_Protocol{&Config, nullptr, &Pdus, 0, Unsupported, true}
    {
    }
    virtual ~CSimService() = default;
    CSimService(const CSimService&) = delete;
    CSimService& operator=(const CSimService&) = delete;

    // Answers a request the service knows (true), or leaves it (false): it is then answered
    // with the general response carrying Unsupported(). Requests the protocol does not receive
    // come as sinks (CIfSinkPdu). Transport thread.
    virtual bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) const;

    // The state of the service in a simulator, or null for a service without state (then
    // Answer above serves it). Throws std::runtime_error when it cannot be made.
    virtual std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const;

    const char* NameP() const { return m_NameP; }
    const TriConfig& Config() const { return *m_Protocol.ConfigP; }
    // The protocol as the server kit serves it: what is refused is received into a sink.
    const CKitProtocol& Protocol() const { return m_Protocol; }
    // The interface's table, or null.
    const CIfPduSet* PduSetP() const { return m_Protocol.PduSetP; }
    uint32_t GeneralRspID() const { return m_Protocol.GeneralResponseID(); }
    uint32_t Unsupported() const { return m_Protocol.Unsupported; }

private:
    const char* m_NameP;
    CKitProtocol m_Protocol;
};

// Every service, in the order of their files' names.
const std::vector<const CSimService*>& SimServices();
// The service of that name, compared without regard to case, or null.
const CSimService* SimServiceNamed(const std::string& Name);
// The services' names, one after the other with Separator between them.
std::string SimServiceNames(const char* SeparatorP);
