// The receive side of an interface's table: classes, body lengths, out-of-line data, sinks, and
// the line of a refusal.
#include "Interface/CIfPduFactory.h"

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriLogBase.h"

#include <new>

// Decides what object receives an incoming PDU and its out-of-line data. NewPdu asks the table for
// the PDU, then AttachOda applies the row's data rule. Refusals are reported through the table's
// policy and give null, while exhausted memory and tolerated unknown identifiers give a sink or
// trash object. The trash PDU and trash data are made once in the constructor, so using them needs
// no further allocation of either.
void IfReportAllocError(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen,
                        uint32_t OdaLen)
{
    if (LogP)
        LogP->LogEvent('e', "<- Error %08X allocating PDU (PduID=%d, PduLen=%d, OdaLen=%d)", Code,
                       int(PduID), int(PduLen), int(OdaLen));
}

CIfPduFactory::CIfPduFactory(const CIfPduSet& Set, TQmfRef<CQmfPool> PoolP)
    : m_Set(Set), m_PoolP(PoolP), m_TrashPduP(new CQmfTrashPdu), m_TrashOdaP(new CQmfTrashOda)
{
}

uint32_t CIfPduFactory::AttachOda(CTriPdu* PduP, uint32_t OdaLen)
{
    const IfPduInfo* RowP = m_Set.ByID(PduP->PduID());
    const IfPduData Rule = RowP ? RowP->Data : IfPduData::None;
    // A PDU without a row is treated like one whose row allows no data: any announced length is
    // refused.
    if (Rule == IfPduData::None) return OdaLen ? TriRc::UnexpectedOda : 0;
    // Only the two Need rules insist on data; under the others its absence is fine.
    if (OdaLen == 0)
        return Rule == IfPduData::NeedSegment || Rule == IfPduData::NeedProcBuf ? TriRc::OdaMission
                                                                                : 0;
    // The data's memory grows as its bytes arrive, so that an announcement alone holds little.
    try {
        if (Rule == IfPduData::Segment || Rule == IfPduData::NeedSegment) {
            PduP->Attach(QmfPoolNew<CQmfSegOda>(m_PoolP.Get(), OdaLen, m_PoolP, true), false);
            return 0;
        }
        // Reached by the process-buffer rules alone, as the segment rules have returned above.
        TQmfRef<CQmfProcBufOda> OdaP = CQmfProcBufOda::ToReceive(OdaLen);
        if (!OdaP) return QmfRc::MemAllocFail;
        PduP->Attach(OdaP.Get(), false);
        return 0;
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
}

TQmfRef<CTriPdu> CIfPduFactory::NewSink(uint32_t PduID)
{
    // Matches on the low byte, so an unknown identifier can still use the sink of a related row;
    // without such a row the general sink class serves.
    const IfPduInfo* RowP = m_Set.ByLowByte(PduID);
    return RowP ? RowP->MakeSinkP(PduID, m_PoolP) : IfMakeSink<CIfSinkPdu>(PduID, m_PoolP);
}

TQmfRef<CTriPdu> CIfPduFactory::Trash(uint32_t OdaLen)
{
    // The trash PDU is shared between calls, so its attachment is set afresh each time and cleared
    // when no data follows.
    m_TrashPduP->Attach(OdaLen ? m_TrashOdaP.Get() : nullptr, OdaLen != 0);
    return m_TrashPduP.Get();
}

TQmfRef<CTriPdu> CIfPduFactory::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen,
                                       CTriLogBase* LogP)
{
    const IfReceivePolicy& Policy = m_Set.Policy();
    // Hands the code back so that reporting and testing it fit in one expression.
    auto Refused = [&](IfReceivePolicy::ReportFn Report, uint32_t Code) {
        Report(LogP, Code, PduID, PduLen, OdaLen);
        return Code;
    };

    TQmfRef<CTriPdu> PduP;
    uint32_t Result = m_Set.NewPdu(PduID, PduLen, m_PoolP, &PduP);
    if (Result == TriRc::BadPduId) {
        Refused(Policy.Report, Result);
        // The policy for unknown identifiers applies only if no row shares the low byte. With a
        // row ending in 05, an unlisted 0x0105 goes on to a sink even under Refuse.
        if (!m_Set.ByLowByte(PduID)) {
            if (Policy.Unknown == IfUnknownPdu::Refuse) return nullptr;
            if (Policy.Unknown == IfUnknownPdu::Trash) return Trash(OdaLen);
        }
        try {
            PduP = NewSink(PduID);
            if (OdaLen) PduP->Attach(m_TrashOdaP.Get(), true);
            return PduP;
        } catch (const std::bad_alloc&) {
            // Falls through to the handling below, which reports the memory failure as well and
            // returns the trash PDU.
            Result = QmfRc::MemAllocFail;
        }
    }
    if (Result != 0) {
        // Only a lack of memory is absorbed by the trash PDU; other errors refuse the PDU with
        // null.
        if (Refused(Policy.Report, Result) != QmfRc::MemAllocFail) return nullptr;
        return Trash(OdaLen);
    }

    Result = AttachOda(PduP, OdaLen);
    if (Result == 0) return PduP;
    // Data errors use their own report function if the policy has one, else the general one.
    if (Refused(Policy.ReportData ? Policy.ReportData : Policy.Report, Result) !=
        QmfRc::MemAllocFail)
        return nullptr;
    // The PDU itself was allocated, so it is kept and only its data goes to the trash object.
    PduP->Attach(m_TrashOdaP.Get(), true);
    return PduP;
}
