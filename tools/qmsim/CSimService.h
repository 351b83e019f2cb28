// CSimService: one interface as the simulator serves it: its protocol, the requests it knows
// and how it answers them. Each interface has one file under services/ that defines it.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/TriConfig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSimSession;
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

    // As CSimService::NewPdu and CSimService::Answer, for this simulator.
    virtual TQmfRef<CTriPdu> NewPdu(CSimSession& Session, uint32_t PduID, uint32_t PduLen,
                                    uint32_t OdaLen) = 0;
    virtual bool Answer(CSimSession& Session, CTriPdu& Request, CTriRspTx& Responder) = 0;
    // The session has ended: nothing of it may be kept.
    virtual void Ended(CSimSession& Session) = 0;
};

class CSimService
{
public:
    // GeneralRspID is the interface's general response, whose one value is a result code;
    // Unsupported is the code that answers a request the service does not know.
    CSimService(const char* NameP, const TriConfig& Config, uint32_t GeneralRspID,
                uint32_t Unsupported)
        : m_NameP(NameP), m_Config(Config), m_GeneralRspID(GeneralRspID), m_Unsupported(Unsupported)
    {
    }
    virtual ~CSimService() = default;
    CSimService(const CSimService&) = delete;
    CSimService& operator=(const CSimService&) = delete;

    // A PDU to receive a request or event the service knows, or null. The session receives
    // anything else into a sink and answers it as unsupported.
    virtual TQmfRef<CTriPdu> NewPdu(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen,
                                    uint32_t OdaLen) const;
    // Answers a request the service knows (true), or leaves it (false): it is then answered
    // with the general response carrying Unsupported(). Transport thread.
    virtual bool Answer(CSimSession& Session, CTriPdu& Request, CTriRspTx& Responder) const;

    // The state of the service in a simulator, or null for a service without state (then
    // NewPdu and Answer above serve it). Throws std::runtime_error when it cannot be made.
    virtual std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const;

    // The general response with Result, from PoolP.
    TQmfRef<CTriPdu> GeneralResponse(CQmfPool* PoolP, uint32_t Result) const;

    const char* NameP() const { return m_NameP; }
    const TriConfig& Config() const { return m_Config; }
    uint32_t GeneralRspID() const { return m_GeneralRspID; }
    uint32_t Unsupported() const { return m_Unsupported; }

private:
    const char* m_NameP;
    const TriConfig& m_Config;
    uint32_t m_GeneralRspID;
    uint32_t m_Unsupported;
};

// Every service, in the order of their files' names.
const std::vector<const CSimService*>& SimServices();
