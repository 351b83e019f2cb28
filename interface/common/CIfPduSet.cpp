// An interface's PDU table: lookups by low byte, identifier and name, and the receive form.
#include "Interface/IfPduSet.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"

#include <cstdio>
#include <string>

CIfPduSet::CIfPduSet(const char* InterfaceP, const IfPduInfo* RowsP, size_t Count,
                     uint32_t GeneralRspID, IfReceivePolicy Policy)
    : m_InterfaceP(InterfaceP), m_RowsP(RowsP), m_Count(Count), m_GeneralRspID(GeneralRspID),
      m_Policy(Policy)
{
    QMF_ASSERT(Policy.Report != nullptr);
    QMF_ASSERT(Count < 256);
    for (size_t i = 0; i < Count; ++i) {
        // A class row of IfPerOperation enters a set only as its operations' rows (For).
        QMF_ASSERT(RowsP[i].ID != IfPerOperation && RowsP[i].NameP != nullptr);
        uint8_t& Slot = m_ByLowByte[RowsP[i].ID & 0xFF];
        // Two rows for one low byte would make the second unreachable.
        QMF_ASSERT(Slot == 0);
        Slot = uint8_t(i + 1);
    }
}

const IfPduInfo* CIfPduSet::ByLowByte(uint32_t PduID) const
{
    const uint8_t Slot = m_ByLowByte[PduID & 0xFF];
    return Slot ? &m_RowsP[Slot - 1] : nullptr;
}

const IfPduInfo* CIfPduSet::ByID(uint32_t PduID) const
{
    const IfPduInfo* RowP = ByLowByte(PduID);
    return RowP && RowP->ID == PduID ? RowP : nullptr;
}

const IfPduInfo* CIfPduSet::ByName(std::string_view Name) const
{
    const std::string Text(Name);
    for (const IfPduInfo& Row : *this)
        if (QmfStrICmp(Row.NameP, Text.c_str()) == 0) return &Row;
    return nullptr;
}

const char* CIfPduSet::NameOf(uint32_t PduID, char* BufP, size_t Len) const
{
    if (const IfPduInfo* RowP = ByID(PduID)) return RowP->NameP;
    std::snprintf(BufP, Len, "0x%04x", PduID);
    return BufP;
}

uint32_t CIfPduSet::NewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP,
                           TQmfRef<CTriPdu>* PduP) const
{
    *PduP = nullptr;
    const IfPduInfo* RowP = ByLowByte(PduID);
    if (!RowP || !RowP->MakeP) return TriRc::BadPduId;
    return RowP->MakeP(RowP->ID, PduLen, PoolP, PduP);
}
