// Receivers of the outcome of one transaction a client starts: the abstract receiver, and the
// receiver of a synchronous request that wakes its waiting caller.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

class CTriEndpoint;
class CTriTimeoutCell;
class CTriWaitEvent;

// Ended exactly once, on the transport thread: ProcPdu with the response, or ProcResult with the
// code that ended it without one. The receiver holds its endpoint and counts as one of its
// pending transactions for as long as it exists; after either call the transport no longer
// touches it, so an asynchronous receiver may delete itself there.
class CTriRspRx
{
public:
    CTriRspRx(CTriEndpoint* EndpointP, const char* NameP, bool UseLog = true);
    CTriRspRx(const CTriRspRx&) = delete;
    CTriRspRx& operator=(const CTriRspRx&) = delete;

    // The transaction ended without a response PDU.
    virtual void ProcResult(uint32_t Result) = 0;
    virtual ~CTriRspRx();
    // The response arrived.
    virtual void ProcPdu(TQmfRef<CTriPdu> PduP) = 0;

    // Logs the outcome (when logging is on) and ends the transaction with Result. TranID is the
    // serial number, CTriPdu::NoSerN when none was assigned.
    void ProcResult(uint32_t TranID, uint32_t Result);
    // Logs the success and hands over the response.
    void ProcResponse(uint32_t TranID, TQmfRef<CTriPdu> PduP);

    // Moves the receiver, and its pending count, to another endpoint.
    void NewEndpoint(CTriEndpoint* EndpointP);

    CTriEndpoint* EndpointP() const { return m_EndpointP; }
    const char* NameP() const { return m_NameP; }
    bool UseLog() const { return m_UseLog; }

    // The wheel's time-out cell while the transaction waits with a deadline.
    CTriTimeoutCell* TimeoutCellP() const { return m_TriTimeoutHandlerP; }
    void TimeoutCellP(CTriTimeoutCell* CellP) { m_TriTimeoutHandlerP = CellP; }

private:
    CTriTimeoutCell* m_TriTimeoutHandlerP = nullptr;
    TQmfRef<CTriEndpoint> m_EndpointP;
    const char* m_NameP;
    bool m_UseLog;
};

// The receiver of XactReq: stores the outcome and signals the caller's event. It lives on the
// caller's stack (DeleteSelf false) or, posted on its own, deletes itself once ended.
class CXactRsp : public CTriRspRx
{
public:
    CXactRsp(CTriEndpoint* EndpointP, CTriWaitEvent* EventP, uint32_t* ResultP,
             TQmfRef<CTriPdu>* RspPP, const char* NameP, bool DeleteSelf = false);

    void ProcResult(uint32_t Result) override;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;

private:
    void Signal();

    CTriWaitEvent* m_EventP;
    uint32_t* m_ResultP;
    TQmfRef<CTriPdu>* m_RspPP;
    bool m_DeleteSelf;
};
