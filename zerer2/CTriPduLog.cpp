// The retransmission log: a ring of at most 32 PDU references.
#include "ZerER/CTriPduLog.h"

#include "Qmf/QmfAssert.h"

namespace {

uint32_t RoundCapacity(uint32_t Max)
{
    if (Max <= 2) return Max;
    if (Max > CTriPduLog::MaxSlots / 2) return CTriPduLog::MaxSlots;
    uint32_t Cap = 4;
    while (Cap < Max)
        Cap <<= 1;
    return Cap;
}

} // namespace

CTriPduLog::CTriPduLog(uint32_t Max) : m_Capacity(RoundCapacity(Max)) {}

uint32_t CTriPduLog::SlotOf(uint32_t i) const
{
    return (m_Next + m_Capacity - m_Count + i) & (m_Capacity - 1);
}

CTriPdu* CTriPduLog::At(uint32_t i) const
{
    QMF_ASSERT(i < m_Count);
    return m_Slots[SlotOf(i)];
}

uint32_t CTriPduLog::SerNAt(uint32_t i) const
{
    QMF_ASSERT(i < m_Count);
    return m_SerNs[SlotOf(i)];
}

void CTriPduLog::Log(TQmfRef<CTriPdu> PduP)
{
    if (m_Capacity == 0) {
        m_Dropped = true;
        return;
    }
    if (m_Count == m_Capacity)
        m_Dropped = true;
    else
        ++m_Count;
    m_Slots[m_Next] = PduP;
    m_SerNs[m_Next] = PduP->SerN();
    m_Next = (m_Next + 1) & (m_Capacity - 1);
}

void CTriPduLog::Settle(uint32_t SerN)
{
    for (uint32_t i = m_Count; i > 0; --i) {
        if (SerNAt(i - 1) != SerN) continue;
        m_Slots[SlotOf(i - 1)] = static_cast<CTriPdu*>(nullptr);
        return;
    }
}

void CTriPduLog::ClearLog()
{
    for (TQmfRef<CTriPdu>& SlotP : m_Slots)
        SlotP = static_cast<CTriPdu*>(nullptr);
    m_Next = 0;
    m_Count = 0;
    m_Dropped = false;
}

// The index of the first PDU after the one with serial number SerN; m_Count + 1 when the log
// does not reach back to it.
uint32_t CTriPduLog::FirstAfter(uint32_t SerN) const
{
    if (SerN == CTriPdu::NoSerN) return m_Dropped ? m_Count + 1 : 0;
    uint32_t i = m_Count;
    while (i > 0 && SerNAt(i - 1) != SerN)
        --i;
    return i == 0 ? m_Count + 1 : i;
}

bool CTriPduLog::Reaches(uint32_t SerN) const
{
    return FirstAfter(SerN) <= m_Count;
}

void CTriPduLog::ReplayAll(const TxFn& Tx) const
{
    SendFrom(Tx, 0);
}

bool CTriPduLog::Replay(const TxFn& Tx, uint32_t SerN) const
{
    const uint32_t First = FirstAfter(SerN);
    if (First > m_Count) return false;
    SendFrom(Tx, First);
    return true;
}

void CTriPduLog::SendFrom(const TxFn& Tx, uint32_t First) const
{
    // The transmit path may log again; send from a copy so the ring can change under it.
    // Settled PDUs are not sent again.
    TQmfRef<CTriPdu> Pending[MaxSlots];
    uint32_t Count = 0;
    for (uint32_t i = First; i < m_Count; ++i)
        if (CTriPdu* PduP = At(i)) Pending[Count++] = PduP;
    for (uint32_t i = 0; i < Count; ++i)
        Tx(Pending[i]);
}
