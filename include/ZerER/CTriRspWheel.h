// The transactions an endpoint starts: serial numbers shared by its requests and events, the
// pending table with time-outs, and the retransmission log of what it sent.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriPduLog.h"
#include "ZerER/CTriTimeoutCell.h"

#include <chrono>
#include <cstdint>
#include <memory>

class CTriEndpoint;
class CTriRspRx;

// Serial numbers run 0, 1, ... 0x7FFFFFFF and wrap to 0. At most MaxPend + 1 requests wait at
// once; the table has exactly that many slots, each with its own time-out cell, so sending a
// request allocates nothing. All operations run on the transport thread.
class CTriRspWheel : public CTriPduLog
{
public:
    CTriRspWheel(CTriEndpoint* OwnerP, uint32_t MaxPend, bool KeepLog);
    ~CTriRspWheel() override;

    // Numbers a request (with its receiver) or an event (RspP null), enters a request in the
    // pending table with its deadline, logs the PDU for retransmission and returns its serial
    // number; CTriPdu::NoSerN when the table is full (the caller ends the request with
    // LocalCongestion).
    uint32_t Assign(CTriPdu* PduP, CTriRspRx* RspP);
    // A response from the peer: ends the transaction it answers, whose request the log then
    // lets go of (the peer had it); a response for a serial number that is not pending is
    // dropped. Always 0.
    uint32_t ProcRsp(TQmfRef<CTriPdu> PduP);
    // Ends every pending transaction with Result, oldest first.
    void AbortAll(uint32_t Result);
    // Restarts numbering at 0, forgets the last serial number sent and the log, and ends every
    // pending transaction with Result.
    void Reset(uint32_t Result);

    bool Full() const { return m_Count == m_SlotCount; }
    uint32_t PendingCount() const { return m_Count; }
    uint32_t MaxPend() const { return m_MaxPend; }
    // The serial number last assigned to a request or event; NoSerN when none.
    uint32_t LastRxReqSerN() const { return m_LastSent; }
    uint32_t NextSerN() const { return m_Next; }
    // Numbering continues at SerN (within the 31 bits of the sequence).
    void NextSerN(uint32_t SerN) { m_Next = SerN & 0x7FFFFFFF; }

    void Timeout(uint32_t Slot);

private:
    struct Slot
    {
        CTriRspRx* RspP = nullptr; // null: free
        uint32_t SerN = CTriPdu::NoSerN;
        uint64_t Order = 0;
        std::chrono::steady_clock::time_point SentAt;
        CTriTimeoutCell Cell;
    };

    uint32_t Find(uint32_t SerN) const;
    CTriRspRx* Take(uint32_t Index);

    CTriEndpoint* m_OwnerP;
    std::unique_ptr<Slot[]> m_Slots;
    uint32_t m_SlotCount;
    uint32_t m_Count = 0;
    uint32_t m_Next = 0;
    uint32_t m_LastSent = CTriPdu::NoSerN;
    uint32_t m_MaxPend;
    uint64_t m_Order = 0;
};
