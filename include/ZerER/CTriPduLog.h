// The retransmission log of recent PDUs kept by each transaction wheel, from which a resumed
// session sends again what the peer missed.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>
#include <functional>

class CTriPduLog : public CQmfPoolObj
{
public:
    static constexpr uint32_t MaxSlots = 32;

    // How the endpoint sends a PDU again (its transmit path).
    using TxFn = std::function<void(const TQmfRef<CTriPdu>&)>;

    // The capacity is Max rounded up to a power of two, at most 32; 0 keeps nothing.
    explicit CTriPduLog(uint32_t Max);

    // Keeps the PDU, dropping the oldest when full.
    void Log(TQmfRef<CTriPdu> PduP);
    // The PDU logged with serial number SerN will not be sent again (its answer came, so the
    // peer had it): the log lets go of it, with its out-of-line data, and keeps its place and
    // serial number, from which a replay still counts. Nothing when it is not held.
    void Settle(uint32_t SerN);
    void ClearLog();

    // Sends again, oldest first, every logged PDU after the one with serial number SerN; false
    // when that PDU is no longer in the log. SerN NoSerN (the peer received nothing) replays the
    // whole log, provided it never dropped a PDU.
    bool Replay(const TxFn& Tx, uint32_t SerN) const;
    // Whether Replay would succeed for SerN.
    bool Reaches(uint32_t SerN) const;
    // Sends again every PDU held, oldest first.
    void ReplayAll(const TxFn& Tx) const;

    uint32_t Capacity() const { return m_Capacity; }
    uint32_t Count() const { return m_Count; }
    // The i-th PDU held, 0 the oldest; null once settled.
    CTriPdu* At(uint32_t i) const;
    uint32_t SerNAt(uint32_t i) const;

private:
    uint32_t SlotOf(uint32_t i) const;
    uint32_t FirstAfter(uint32_t SerN) const;
    void SendFrom(const TxFn& Tx, uint32_t First) const;

    TQmfRef<CTriPdu> m_Slots[MaxSlots];
    uint32_t m_SerNs[MaxSlots] = {}; // of the PDU logged in each slot
    uint32_t m_Next = 0;
    uint32_t m_Count = 0;
    uint32_t m_Capacity;
    bool m_Dropped = false; // a PDU was logged and is no longer held
};
