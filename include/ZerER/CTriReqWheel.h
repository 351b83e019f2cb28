// The transactions the peer starts: its requests waiting for our response, the serial number
// last received, and the retransmission log of the responses sent.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriPduLog.h"

#include <cstdint>
#include <vector>

class CTriEndpoint;

// All operations run on the transport thread.
class CTriReqWheel : public CTriPduLog
{
public:
    // Requests waiting for an answer beyond this many end the connection: a peer cannot make
    // the table grow without bound.
    static constexpr uint32_t HardPendingLimit = 4096;

    CTriReqWheel(CTriEndpoint* OwnerP, uint32_t MaxPend, bool KeepLog);
    ~CTriReqWheel() override;

    // A request or event from the peer: numbered, checked against the pending set and handed
    // to the endpoint's Notify_Req (a request with a new responder). Returns SeqViolation for a
    // serial number already pending, ProtocolFailure beyond HardPendingLimit, else 0.
    uint32_t ProcReq(TQmfRef<CTriPdu> PduP);
    // Sends the response to pending request SerN and logs it; dropped when SerN is not pending.
    void ProcRsp(TQmfRef<CTriPdu> PduP, uint32_t SerN);
    // Request SerN will not be answered.
    void Forget(uint32_t SerN);
    // Forgets the last serial number received, the log and the pending set.
    void Reset();

    // The number of requests the peer announced it may keep outstanding (0 is taken as 1).
    void MaxPend(uint32_t Max) { m_PeerMaxPend = Max == 0 ? 1 : Max; }
    uint32_t MaxPend() const { return m_PeerMaxPend; }
    // The serial number of the last request or event received; NoSerN when none.
    uint32_t LastRxRspSerN() const { return m_LastRx; }
    uint32_t PendingCount() const { return uint32_t(m_Pending.size()); }
    bool IsPending(uint32_t SerN) const;

    // Responders come from here.
    CQmfPool* PoolP() const { return m_PoolP; }

private:
    bool Remove(uint32_t SerN);

    CTriEndpoint* m_OwnerP;
    std::vector<uint32_t> m_Pending;
    uint32_t m_LastRx = CTriPdu::NoSerN;
    uint32_t m_PeerMaxPend;
    TQmfRef<CQmfPool> m_PoolP;
};
