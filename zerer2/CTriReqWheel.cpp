// The request wheel: incoming requests and events, their responders and the answers.
#include "ZerER/CTriReqWheel.h"

#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriRspTx.h"

#include <algorithm>
#include <new>

namespace {

uint32_t ResponderBufSize()
{
    return uint32_t(sizeof(CTriRspTx));
}

} // namespace

// m_Pending holds the numbers of requests handed to the owner and not yet answered: ProcReq adds a
// number, ProcRsp and Forget take it out. A MaxPend of 0 counts as 1, so the table starts with
// room for two.
CTriReqWheel::CTriReqWheel(CTriEndpoint* OwnerP, uint32_t MaxPend, bool KeepLog)
    : CTriPduLog(KeepLog ? MaxPend : 0), m_OwnerP(OwnerP), m_PeerMaxPend(MaxPend ? MaxPend : 1)
{
    m_PoolP = QmfCreateBufferPool(ResponderBufSize(), 2 * m_PeerMaxPend, false, "TriWheel");
    m_Pending.reserve(2 * m_PeerMaxPend);
}

CTriReqWheel::~CTriReqWheel() = default;

bool CTriReqWheel::IsPending(uint32_t SerN) const
{
    return std::find(m_Pending.begin(), m_Pending.end(), SerN) != m_Pending.end();
}

// The last entry moves into the gap, so the order of m_Pending carries no meaning. With 5, 8, 9
// pending, removing 5 leaves 9, 8.
bool CTriReqWheel::Remove(uint32_t SerN)
{
    auto It = std::find(m_Pending.begin(), m_Pending.end(), SerN);
    if (It == m_Pending.end()) return false;
    *It = m_Pending.back();
    m_Pending.pop_back();
    return true;
}

uint32_t CTriReqWheel::ProcReq(TQmfRef<CTriPdu> PduP)
{
    const uint32_t SerN = PduP->SerN();
    const bool Request = PduP->PduType() == CTriPdu::PduRequest;
    // Events are checked here as well as requests, and a refused PDU leaves m_LastRx unchanged.
    if (IsPending(SerN)) {
        m_OwnerP->LogEvent('w', "TranID busy (TranID=%08X PduID=%04x)", SerN, PduP->PduID());
        return TriRc::SeqViolation;
    }
    // A PDU its interface could not take is read and dropped, but counts as received.
    if (dynamic_cast<CQmfTrashPdu*>(PduP.Get())) {
        m_LastRx = SerN;
        return 0;
    }
    if (!Request) {
        m_LastRx = SerN;
        m_OwnerP->Notify_Req(PduP, nullptr, false);
        return 0;
    }
    if (m_Pending.size() >= HardPendingLimit) {
        m_OwnerP->LogEvent('w', "Too many requests waiting for an answer (%u)",
                           uint32_t(m_Pending.size()));
        return TriRc::ProtocolFailure;
    }
    const bool Congestion = m_Pending.size() > m_PeerMaxPend;
    // The number must be in the table before Notify_Req, because the owner may answer from inside
    // that call and ProcRsp drops an answer whose number is not pending.
    m_Pending.push_back(SerN);
    m_LastRx = SerN;
    CTriRspTx* RspP;
    try {
        RspP = new (m_PoolP.Get()) CTriRspTx(m_OwnerP, SerN);
    } catch (const std::bad_alloc&) {
        // If the pool allocation throws, the responder comes from ordinary new instead, so the
        // request still gets one.
        RspP = new CTriRspTx(m_OwnerP, SerN);
    }
    // This reference keeps the responder alive until Notify_Req has returned, whether or not the
    // owner takes one of its own.
    TQmfRef<CTriRspTx> HoldP(RspP);
    m_OwnerP->Notify_Req(PduP, RspP, Congestion);
    return 0;
}

void CTriReqWheel::ProcRsp(TQmfRef<CTriPdu> PduP, uint32_t SerN)
{
    // A number that was already answered or forgotten ends here, so nothing is sent for it twice.
    if (!Remove(SerN)) return;
    PduP->SerN(SerN);
    m_OwnerP->_Tx(PduP);
    Log(PduP);
}

void CTriReqWheel::Forget(uint32_t SerN)
{
    Remove(SerN);
}

void CTriReqWheel::Reset()
{
    m_LastRx = CTriPdu::NoSerN;
    m_Pending.clear();
    ClearLog();
}
