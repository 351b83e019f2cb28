// The responder: one answer, sent at once on the transport thread and carried there as a command
// from any other.
#include "ZerER/CTriRspTx.h"

#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/CTriEndpointCmds.h"

// Carries the one answer to a request back to the endpoint that received it. Respond accepts the
// first PDU and either runs Execute directly on the transport thread or posts the responder itself
// as a command, and Execute hands the PDU to the endpoint. A responder destroyed without an answer
// has its number forgotten instead, again directly or by a posted command.
CTriRspTx::CTriRspTx(CTriEndpoint* EndpointP, uint32_t SerN) : m_EndpointP(EndpointP), m_SerN(SerN)
{
}

CTriRspTx::~CTriRspTx()
{
    if (m_Answered.load(std::memory_order_acquire) || !m_EndpointP) return;
    CTriTaskLock Lock;
    if (Lock.TaskP() && Lock.TaskP()->InMyThread()) {
        m_EndpointP->_Forget(m_SerN);
        return;
    }
    CTriEndpoint::Post(new (std::nothrow) CCmd_Forget(m_EndpointP, m_SerN));
}

bool CTriRspTx::Respond(TQmfRef<CTriPdu> PduP)
{
    if (!PduP) return false;
    bool Expected = false;
    // The exchange lets exactly one caller through, even when several threads answer at once; the
    // others get false and their PDU is not used.
    if (!m_Answered.compare_exchange_strong(Expected, true, std::memory_order_acq_rel))
        return false;
    m_PduP = PduP;
    bool OnTask;
    {
        // The lock covers only the thread check and is released before the answer is executed or
        // posted.
        CTriTaskLock Lock;
        OnTask = Lock.TaskP() && Lock.TaskP()->InMyThread();
    }
    if (OnTask)
        Execute();
    else
        CTriEndpoint::Post(this);
    return true;
}

void CTriRspTx::Execute()
{
    if (m_Sent) return;
    m_Sent = true;
    // The PDU is moved out of the member, so the responder does not hold on to it after sending,
    // however long its owner keeps it.
    TQmfRef<CTriPdu> PduP = m_PduP;
    m_PduP = static_cast<CTriPdu*>(nullptr);
    m_EndpointP->_Respond(PduP, m_SerN);
}

void CTriRspTx::Discard(uint32_t)
{
    m_PduP = static_cast<CTriPdu*>(nullptr);
}
