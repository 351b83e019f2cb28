// Making the PDU object for an incoming system status PDU, and the out-of-line data container
// it receives into.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfTrashOda.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

class CTriLogBase;

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), into *PduP. Returns 0; TriRc::BadPduId for a low byte
// without a class; TriRc::BadPduLength when PduLen is not the class's body length;
// QmfRc::MemAllocFail when the pool refuses. *PduP is empty on failure.
uint32_t SsiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP);

// The client's (and a serving module's) PDU factory, with the sinks for what cannot be
// received. Used on the transport thread only.
class CSsiPduFactory
{
public:
    explicit CSsiPduFactory(TQmfRef<CQmfPool> PoolP);

    // The PDU for an incoming envelope, ready to receive PduLen body bytes and OdaLen bytes of
    // out-of-line data, or empty to refuse it (the connection then fails). Every refusal and
    // substitution is logged to LogP (when given) at level 'e':
    // - an unknown identifier gets a CSsiPdu_Unrecognized, so it can be answered;
    // - a body length the class does not take is refused;
    // - out-of-line data is taken into a segment (0x4080, 0x4082, 0x8042 and the challenge and
    //   cipher requests), or a process buffer (0x4083 and 0x01); 0x4080, 0x4083 and 0x8042
    //   refuse a PDU without data (OdaMission), every other PDU one with data (UnexpectedOda);
    // - when memory runs out the bytes go to the trash PDU, or the data to the trash data (then
    //   marked truncated), and are dropped.
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen, CTriLogBase* LogP);

    CQmfPool* PoolP() const { return m_PoolP; }
    CQmfTrashPdu* TrashPduP() const { return m_TrashPduP; }
    CQmfTrashOda* TrashOdaP() const { return m_TrashOdaP; }

private:
    // Attaches the container for OdaLen bytes the PDU's class takes; 0 or the refusal code.
    uint32_t AttachOda(CTriPdu* PduP, uint32_t OdaLen);

    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CQmfTrashPdu> m_TrashPduP;
    TQmfRef<CQmfTrashOda> m_TrashOdaP;
};
