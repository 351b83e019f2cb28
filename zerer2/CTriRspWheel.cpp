// The response wheel: numbering, the pending table, time-outs and the end of transactions.
#include "ZerER/CTriRspWheel.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <algorithm>
#include <vector>

// Numbers outgoing PDUs and keeps the receiver of each one that expects an answer in a slot until
// the transaction ends. Assign fills a slot and may start its timer; an answer, a time-out or an
// abort finds the slot again, empties it through Take and only then calls the receiver. The slot
// is therefore free when the receiver runs, and the receiver may start new transactions that reuse
// it.
CTriRspWheel::CTriRspWheel(CTriEndpoint* OwnerP, uint32_t MaxPend, bool KeepLog)
    : CTriPduLog(KeepLog ? MaxPend : 0), m_OwnerP(OwnerP), m_MaxPend(MaxPend)
{
    QMF_ASSERT(MaxPend != 0);
    // Valid indexes run from 0 to MaxPend, and m_SlotCount itself stands for "no slot". With
    // MaxPend 4 there are slots 0 to 4, and Find returns 5 when nothing matches.
    m_SlotCount = MaxPend + 1;
    m_Slots.reset(new Slot[m_SlotCount]);
    for (uint32_t i = 0; i < m_SlotCount; ++i)
        m_Slots[i].Cell.Bind(this, i);
}

CTriRspWheel::~CTriRspWheel()
{
    AbortAll(TriRc::Stopped);
}

uint32_t CTriRspWheel::Find(uint32_t SerN) const
{
    for (uint32_t i = 0; i < m_SlotCount; ++i)
        if (m_Slots[i].RspP && m_Slots[i].SerN == SerN) return i;
    return m_SlotCount;
}

uint32_t CTriRspWheel::Assign(CTriPdu* PduP, CTriRspRx* RspP)
{
    uint32_t Index = m_SlotCount;
    if (RspP) {
        if (Full()) return CTriPdu::NoSerN;
        // This scan has no bound of its own: it relies on the Full() check above to guarantee an
        // empty slot.
        for (Index = 0; m_Slots[Index].RspP; ++Index) {
        }
    }
    const uint32_t SerN = m_Next;
    // Numbers stay within 31 bits: 0x7FFFFFFF is followed by 0. PDUs sent without a receiver use
    // up a number too.
    m_Next = (SerN + 1) & 0x7FFFFFFF;
    m_LastSent = SerN;
    PduP->SerN(SerN);
    if (RspP) {
        Slot& S = m_Slots[Index];
        S.RspP = RspP;
        S.SerN = SerN;
        S.Order = ++m_Order;
        S.SentAt = std::chrono::steady_clock::now();
        ++m_Count;
        m_OwnerP->StatsCounters().Pending.store(m_Count, std::memory_order_relaxed);
        if (PduP->Deadline() != 0) {
            CTriTask* TaskP = Tri_TaskP();
            // The receiver learns of the timer cell only if scheduling succeeded; otherwise the
            // transaction runs without a timer.
            if (TaskP && TaskP->ScheduleMit(&S.Cell, PduP->Deadline())) RspP->TimeoutCellP(&S.Cell);
        }
    }
    Log(PduP);
    return SerN;
}

CTriRspRx* CTriRspWheel::Take(uint32_t Index)
{
    Slot& S = m_Slots[Index];
    CTriRspRx* RspP = S.RspP;
    // The timer is stopped before the slot is emptied, so it cannot fire later for another
    // transaction placed in the same slot.
    if (S.Cell.IsScheduled()) S.Cell.CancelTimer();
    RspP->TimeoutCellP(nullptr);
    S.RspP = nullptr;
    S.SerN = CTriPdu::NoSerN;
    --m_Count;
    m_OwnerP->StatsCounters().Pending.store(m_Count, std::memory_order_relaxed);
    return RspP;
}

uint32_t CTriRspWheel::ProcRsp(TQmfRef<CTriPdu> PduP)
{
    const uint32_t SerN = PduP->SerN();
    const uint32_t Index = Find(SerN);
    // An answer that matches no slot, for instance one arriving after its time-out, is ignored and
    // not treated as an error.
    if (Index == m_SlotCount) return 0;
    Settle(SerN);
    CTriStatsCounters& Stats = m_OwnerP->StatsCounters();
    Stats.Add(Stats.Answered);
    Stats.NoteRtt(uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - m_Slots[Index].SentAt)
                               .count()));
    CTriRspRx* RspP = Take(Index);
    RspP->ProcResponse(SerN, PduP);
    return 0;
}

void CTriRspWheel::Timeout(uint32_t Index)
{
    if (Index >= m_SlotCount || !m_Slots[Index].RspP) return;
    const uint32_t SerN = m_Slots[Index].SerN;
    CTriStatsCounters& Stats = m_OwnerP->StatsCounters();
    Stats.Add(Stats.TimedOut);
    CTriRspRx* RspP = Take(Index);
    RspP->ProcResult(SerN, TriRc::Timeout);
}

// A receiver may start new transactions from ProcResult; those are not ended here.
void CTriRspWheel::AbortAll(uint32_t Result)
{
    std::vector<std::pair<uint64_t, uint32_t>> Order; // (order, slot)
    Order.reserve(m_Count);
    for (uint32_t i = 0; i < m_SlotCount; ++i)
        if (m_Slots[i].RspP) Order.emplace_back(m_Slots[i].Order, i);
    // Sorting by order ends transactions in the sequence they were sent. Order 7 in slot 2 and
    // order 5 in slot 0 end as slot 0, then slot 2.
    std::sort(Order.begin(), Order.end());
    for (const auto& [Seq, Index] : Order) {
        // A receiver called earlier in this loop may have caused this slot to be emptied or
        // refilled. m_Order is not restarted by Reset, so a refilled slot has a different order
        // and is left alone.
        if (!m_Slots[Index].RspP || m_Slots[Index].Order != Seq) continue;
        const uint32_t SerN = m_Slots[Index].SerN;
        CTriRspRx* RspP = Take(Index);
        RspP->ProcResult(SerN, Result);
    }
}

void CTriRspWheel::Reset(uint32_t Result)
{
    // Numbering restarts before the receivers are called, so a transaction started from one of
    // them already gets a number of the new series.
    m_Next = 0;
    m_LastSent = CTriPdu::NoSerN;
    ClearLog();
    AbortAll(Result);
}
