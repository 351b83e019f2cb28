// Making the PDU object for an incoming PDU of an interface, from its table, with the sinks for
// what cannot be received.
#pragma once

#include "Interface/IfPduSet.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfTrashOda.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

class CTriLogBase;

// Used on the transport thread only.
class CIfPduFactory
{
public:
    CIfPduFactory(const CIfPduSet& Set, TQmfRef<CQmfPool> PoolP);

    // The PDU for an incoming envelope, ready to receive PduLen body bytes and OdaLen bytes of
    // out-of-line data, or empty to refuse it (the connection then fails). Every refusal and
    // substitution is reported by the set's policy (IfReceivePolicy), to LogP when given:
    // - an identifier without a class gets a sink (CIfSinkPdu) that keeps it, so it can be
    //   answered, when it has a row or the policy sinks unknown identifiers; otherwise it is
    //   refused, or read into the trash PDU when the policy says so;
    // - a body length the class does not take is refused;
    // - out-of-line data is taken as the row's IfPduData says: refused with UnexpectedOda,
    //   into a segment or a process buffer, and a required one missing is OdaMission;
    // - when memory runs out the bytes go to the trash PDU, or the data to the trash data (then
    //   marked truncated), and are dropped.
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen, CTriLogBase* LogP);

    const CIfPduSet& Set() const { return m_Set; }
    CQmfPool* PoolP() const { return m_PoolP; }
    CQmfTrashPdu* TrashPduP() const { return m_TrashPduP; }
    CQmfTrashOda* TrashOdaP() const { return m_TrashOdaP; }

private:
    // Attaches the container for OdaLen bytes the PDU's row takes; 0 or the refusal code.
    uint32_t AttachOda(CTriPdu* PduP, uint32_t OdaLen);
    // The trash PDU, with the trash data for OdaLen bytes.
    TQmfRef<CTriPdu> Trash(uint32_t OdaLen);
    // The sink for PduID: its row's, or the plain one.
    TQmfRef<CTriPdu> NewSink(uint32_t PduID);

    const CIfPduSet& m_Set;
    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CQmfTrashPdu> m_TrashPduP;
    TQmfRef<CQmfTrashOda> m_TrashOdaP;
};
