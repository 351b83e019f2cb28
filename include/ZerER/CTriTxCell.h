// One unit of a stream's transmit queue: a PDU, or a complete envelope on its own.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"

#include <cstdint>

class CTriTxCell : public virtual CQmfVRefObj, public CQmfPoolObj
{
public:
    static constexpr uint32_t EnvelopeSize = 256;

    // A PDU cell: the queue encodes the PDU and writes its envelope when the cell comes up.
    explicit CTriTxCell(TQmfRef<CTriPdu> PduP);
    // An envelope-only cell of EnvSize bytes (at most EnvelopeSize), zero-filled; the caller
    // writes the envelope in wire order through EnvP().
    explicit CTriTxCell(uint32_t EnvSize);
    CTriTxCell(const CTriTxCell&) = delete;
    CTriTxCell& operator=(const CTriTxCell&) = delete;

    // From the transport task's pool when a task runs and the pool has room, otherwise the
    // pool-less default allocation (std::bad_alloc when that fails too).
    static TQmfRef<CTriTxCell> New(TQmfRef<CTriPdu> PduP);
    static TQmfRef<CTriTxCell> New(uint32_t EnvSize);

    uint8_t* EnvP() { return m_Envelope; }
    const uint8_t* EnvP() const { return m_Envelope; }
    uint32_t EnvSize() const { return m_EnvSize; }
    CTriPdu* PduP() const { return m_PduP; }

    // Bytes of this cell written to the stream so far (envelope, body, out-of-line data and
    // their padding).
    uint32_t SentBytes() const { return m_SendPos; }

private:
    friend class CTriSock;

    TQmfRef<CTriPdu> m_PduP;
    uint32_t m_EnvSize = 0;
    uint32_t m_SendPos = 0;
    uint8_t m_Envelope[EnvelopeSize] = {};
    // What goes out, set by the stream's queue when it frames the cell.
    TriTxFrame m_Frame{};
    bool m_Framed = false;
    // What the cell counts against its stream's queue limit, set when it is queued.
    uint32_t m_Charge = 0;
    // The stream's queue links its cells through here.
    CTriTxCell* m_NextP = nullptr;
    bool m_Queued = false;
};
