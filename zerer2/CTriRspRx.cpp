// Response receivers: outcome log lines, the pending count, and the synchronous receiver.
#include "ZerER/CTriRspRx.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriEventPool.h"

// Reports how a transaction ended, by result code or by answer PDU, and counts the receiver in its
// endpoint's pending total while it lives. The two-argument ProcResult and ProcResponse write the
// log line, then pass the outcome to the one-argument ProcResult or to ProcPdu. CXactRsp
// implements those two for a caller that waits on an event: it stores the outcome through the
// caller's pointers and then signals. The name is kept as a pointer, so its text must outlive the
// receiver.
CTriRspRx::CTriRspRx(CTriEndpoint* EndpointP, const char* NameP, bool UseLog)
    : m_EndpointP(EndpointP), m_NameP(NameP ? NameP : ""), m_UseLog(UseLog)
{
    if (m_EndpointP) m_EndpointP->PendingInc();
}

CTriRspRx::~CTriRspRx()
{
    QMF_ASSERT(m_TriTimeoutHandlerP == 0);
    if (m_EndpointP) m_EndpointP->PendingDec();
}

void CTriRspRx::NewEndpoint(CTriEndpoint* EndpointP)
{
    if (EndpointP == m_EndpointP.Get()) return;
    // Moves the pending count with the receiver. The new endpoint is counted up before the old one
    // is counted down, and either may be null.
    if (EndpointP) EndpointP->PendingInc();
    if (m_EndpointP) m_EndpointP->PendingDec();
    m_EndpointP = EndpointP;
}

void CTriRspRx::ProcResult(uint32_t TranID, uint32_t Result)
{
    if (m_UseLog && m_EndpointP) {
        // A transaction that ended before it was given a number carries NoSerN and is logged as
        // "--".
        const bool Numbered = TranID != CTriPdu::NoSerN;
        if (Result == TriRc::Timeout) {
            if (Numbered)
                m_EndpointP->LogEvent('w', "<- Rsp(%u) %s (Timeout)", TranID, m_NameP);
            else
                m_EndpointP->LogEvent('w', "<- Rsp(--) %s (Timeout)", m_NameP);
        } else if (Numbered) {
            m_EndpointP->LogEvent('w', "<- Rsp(%u) %s (Result=%08X)", TranID, m_NameP, Result);
        } else {
            m_EndpointP->LogEvent('w', "<- Rsp(--) %s (Result=%08X)", m_NameP, Result);
        }
    }
    ProcResult(Result);
}

void CTriRspRx::ProcResponse(uint32_t TranID, TQmfRef<CTriPdu> PduP)
{
    if (m_UseLog && m_EndpointP) {
        if (TranID != CTriPdu::NoSerN)
            m_EndpointP->LogEvent('i', "<- Rsp(%u) %s (Success)", TranID, m_NameP);
        else
            m_EndpointP->LogEvent('i', "<- Rsp(--) %s (Success)", m_NameP);
    }
    ProcPdu(PduP);
}

CXactRsp::CXactRsp(CTriEndpoint* EndpointP, CTriWaitEvent* EventP, uint32_t* ResultP,
                   TQmfRef<CTriPdu>* RspPP, const char* NameP, bool DeleteSelf)
    : CTriRspRx(EndpointP, NameP), m_EventP(EventP), m_ResultP(ResultP), m_RspPP(RspPP),
      m_DeleteSelf(DeleteSelf)
{
}

void CXactRsp::ProcResult(uint32_t Result)
{
    *m_ResultP = Result;
    Signal();
}

void CXactRsp::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    *m_RspPP = PduP;
    *m_ResultP = 0;
    Signal();
}

// The waiting caller may return, and its stack frame with this receiver vanish, as soon as the
// event is signalled: nothing is touched afterwards.
void CXactRsp::Signal()
{
    // The event pointer is copied first because the delete below takes m_EventP with it. Deleting
    // before signalling also means the endpoint's pending count has already dropped when the
    // caller wakes.
    CTriWaitEvent* EventP = m_EventP;
    if (m_DeleteSelf) delete this;
    EventP->Signal();
}
