// The commands that carry callers' requests on an endpoint to the transport task (not
// installed).
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspRx.h"

#include <cstdint>
#include <cstring>

// Carries a caller's request over to the transport task. A constructor stores the arguments, and
// Execute later calls the matching underscore method of the client or endpoint. The command holds
// its target through a TQmfRef for as long as it waits. A request with a responder also overrides
// Discard, so that a command that does not run still gives its caller a result.
class CCmd_Connect : public CQmfCommand
{
public:
    explicit CCmd_Connect(CTriClient* ClientP) : m_ClientP(ClientP) {}
    void Execute() override { m_ClientP->_Connect(); }

private:
    TQmfRef<CTriClient> m_ClientP;
};

class CCmd_ArmStats : public CQmfCommand
{
public:
    CCmd_ArmStats(CTriClient* ClientP, uint32_t Seconds, uint32_t First)
        : m_ClientP(ClientP), m_Seconds(Seconds), m_First(First)
    {
    }
    void Execute() override { m_ClientP->_ArmStats(m_Seconds, m_First); }

private:
    TQmfRef<CTriClient> m_ClientP;
    uint32_t m_Seconds;
    uint32_t m_First;
};

class CCmd_Disconnect : public CQmfCommand
{
public:
    explicit CCmd_Disconnect(CTriClient* ClientP) : m_ClientP(ClientP) {}
    void Execute() override { m_ClientP->_Disconnect(); }

private:
    TQmfRef<CTriClient> m_ClientP;
};

// A request the task will never run ends with the code of the refusal (Stopped).
class CCmd_Post : public CQmfCommand
{
public:
    CCmd_Post(CTriEndpoint* EndpointP, TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
        : m_EndpointP(EndpointP), m_PduP(PduP), m_RspP(RspP)
    {
    }
    void Execute() override
    {
        // The responder is taken out of the command before the call, so that a Discard after
        // Execute has begun finds null and cannot answer the same request twice.
        CTriRspRx* RspP = m_RspP;
        m_RspP = nullptr;
        m_EndpointP->_PostReq(m_PduP, RspP);
        m_PduP = static_cast<CTriPdu*>(nullptr);
    }
    void Discard(uint32_t Rc) override
    {
        CTriRspRx* RspP = m_RspP;
        m_RspP = nullptr;
        // The request got no serial number, so NoSerN goes with the refusal code; without a
        // responder nothing is reported.
        if (RspP) RspP->ProcResult(CTriPdu::NoSerN, Rc);
    }

private:
    TQmfRef<CTriEndpoint> m_EndpointP;
    TQmfRef<CTriPdu> m_PduP;
    CTriRspRx* m_RspP;
};

class CCmd_Bind : public CQmfCommand
{
public:
    CCmd_Bind(CTriEndpoint* EndpointP, const char* AddressP) : m_EndpointP(EndpointP)
    {
        // At most 31 characters go into the zeroed 32-byte array, so its last byte stays zero and
        // ends the text; a null address becomes an empty one.
        std::strncpy(m_Address, AddressP ? AddressP : "", sizeof m_Address - 1);
    }
    void Execute() override { m_EndpointP->_SubscribeMC(m_Address); }

private:
    TQmfRef<CTriEndpoint> m_EndpointP;
    char m_Address[32] = {};
};

// A responder was released without an answer: its serial number leaves the pending set.
class CCmd_Forget : public CQmfCommand
{
public:
    CCmd_Forget(CTriEndpoint* EndpointP, uint32_t SerN) : m_EndpointP(EndpointP), m_SerN(SerN) {}
    void Execute() override { m_EndpointP->_Forget(m_SerN); }

private:
    TQmfRef<CTriEndpoint> m_EndpointP;
    uint32_t m_SerN;
};
