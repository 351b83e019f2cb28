// The system status PDU factory and the out-of-line data rules for incoming PDUs.
#include "Interface/CSsiPduFactory.h"

#include "Interface/SsiPdu.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriLogBase.h"

#include <new>

namespace {

using MakeFn = uint32_t (*)(uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP);

// Creates the objects that incoming system status PDUs are read into. NewPdu finds the class
// through SsiNewPdu and kClasses, then AttachOda adds the kind of data buffer that RuleFor allows.
// For an unknown identifier or a lack of memory, trash objects take the bytes instead; other
// errors give null. The factory keeps one trash PDU and one trash data object and reuses them for
// all calls.
template <typename T> uint32_t Make(uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    T* NewP = QmfPoolNew<T>(PoolP, PduLen);
    // The reference is taken before the size check, so a PDU of bad length is released on return.
    TQmfRef<CTriPdu> HeldP(NewP);
    if (NewP->BadSize()) return TriRc::BadPduLength;
    *PduP = HeldP;
    return 0;
}

// Links the low byte of an identifier to the function that builds its class.
struct ClassEntry
{
    uint8_t LowByte;
    MakeFn MakeP;
};

template <typename T> constexpr ClassEntry Entry()
{
    // Keeps the low 8 bits: 0x4086 would be entered as 0x86.
    return {uint8_t(T::ID & 0xFF), &Make<T>};
}

// SsiNewPdu takes the first match, so the low bytes must be distinct or a later entry is never
// reached.
constexpr ClassEntry kClasses[] = {
    Entry<CSsiPdu_Req_FilGet>(),
    Entry<CSsiPdu_Req_FilPut>(),
    Entry<CSsiPdu_Req_FilLok>(),
    Entry<CSsiPdu_Req_FilRel>(),
    Entry<CSsiPdu_Req_FilDel>(),
    Entry<CSsiPdu_Req_FilUid>(),
    Entry<CSsiPdu_Req_FilMon>(),
    Entry<CSsiPdu_Req_ModMon>(),
    Entry<CSsiPdu_Req_AlmClr>(),
    Entry<CSsiPdu_Req_AlmMon>(),
    Entry<CSsiPdu_Req_AlmGet>(),
    Entry<CSsiPdu_Req_Challenge>(),
    Entry<CSsiPdu_Req_Encrypt>(),
    Entry<CSsiPdu_Req_Decrypt>(),
    Entry<CSsiPdu_Req_ErrMsg>(),
    Entry<CSsiPdu_Req_SystemBackup>(),
    Entry<CSsiPdu_Req_SystemRestore>(),
    Entry<CSsiPdu_Req_GetCompIndex>(),
    Entry<CSsiPdu_Req_AlmTest>(),
    Entry<CSsiPdu_Req_ChangePW>(),
    Entry<CSsiPdu_Req_GetCompatibilityNumber>(),
    Entry<CSsiPdu_Req_VerifyUserGroup>(),
    Entry<CSsiPdu_Req_Failback>(),
    Entry<CSsiPdu_Req_SystemPause>(),
    Entry<CSsiPdu_Req_SystemResume>(),
    Entry<CSsiPdu_Req_SystemShutdown>(),
    Entry<CSsiPdu_Req_GpsFactoryReset>(),
    Entry<CSsiPdu_Req_ForceTransfer>(),
    Entry<CSsiPdu_Rsp_Challenge>(),
    Entry<CSsiPdu_Rsp_General>(),
    Entry<CSsiPdu_Rsp_File>(),
    Entry<CSsiPdu_Rsp_Uid>(),
    Entry<CSsiPdu_Rsp_CompIndex>(),
    Entry<CSsiPdu_Rsp_CompatibilityNumber>(),
    Entry<CSsiPdu_Rsp_UserGroup>(),
    Entry<CSsiPdu_Evt_FilEvent>(),
    Entry<CSsiPdu_Evt_ModEvent>(),
    Entry<CSsiPdu_Evt_NewAlm>(),
};

// What data a class may carry and in which buffer. The Required forms also reject a PDU that comes
// without data.
enum class OdaRule
{
    Refused,
    Segment,
    RequiredSegment,
    ProcBuf,
    RequiredProcBuf,
};

OdaRule RuleFor(uint32_t ClassID)
{
    switch (ClassID) {
    case CSsiPdu_Rsp_Challenge::ID:
    case CSsiPdu_Evt_NewAlm::ID:
        return OdaRule::RequiredSegment;
    case CSsiPdu_Rsp_General::ID:
    case CSsiPdu_Req_Challenge::ID:
    case CSsiPdu_Req_Encrypt::ID:
    case CSsiPdu_Req_Decrypt::ID:
        return OdaRule::Segment;
    case CSsiPdu_Rsp_File::ID:
        return OdaRule::RequiredProcBuf;
    case CSsiPdu_Req_FilPut::ID:
        return OdaRule::ProcBuf;
    // A new class that carries data needs a case above, or its data is refused.
    default:
        return OdaRule::Refused;
    }
}

} // namespace

uint32_t SsiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    *PduP = nullptr;
    for (const ClassEntry& Class : kClasses) {
        if (Class.LowByte != (PduID & 0xFF)) continue;
        try {
            // Make's code is passed on, and *PduP stays null unless that code is 0.
            return Class.MakeP(PduLen, PoolP, PduP);
        } catch (const std::bad_alloc&) {
            return QmfRc::MemAllocFail;
        }
    }
    return TriRc::BadPduId;
}

// The trash objects are made in advance because they are needed just when memory has run out.
CSsiPduFactory::CSsiPduFactory(TQmfRef<CQmfPool> PoolP)
    : m_PoolP(PoolP), m_TrashPduP(new CQmfTrashPdu), m_TrashOdaP(new CQmfTrashOda)
{
}

uint32_t CSsiPduFactory::AttachOda(CTriPdu* PduP, uint32_t OdaLen)
{
    const OdaRule Rule = RuleFor(PduP->PduID());
    if (Rule == OdaRule::Refused) return OdaLen ? TriRc::UnexpectedOda : 0;
    // With no data there is nothing to attach: the optional rules succeed, the required ones
    // report OdaMission.
    if (OdaLen == 0)
        return Rule == OdaRule::RequiredSegment || Rule == OdaRule::RequiredProcBuf
                   ? TriRc::OdaMission
                   : 0;
    try {
        if (Rule == OdaRule::Segment || Rule == OdaRule::RequiredSegment) {
            CQmfSegOda* SegP = QmfPoolNew<CQmfSegOda>(m_PoolP.Get(), OdaLen, m_PoolP);
            // The flag marks truncated data. It is false for a real buffer and true where trash is
            // attached, and receivers test it through OdaTrunc.
            PduP->Attach(SegP, false);
            return 0;
        }
        TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(OdaLen);
        // Create reports failure by null, which the catch below would not see.
        if (!BufP) return QmfRc::MemAllocFail;
        PduP->Attach(new CQmfProcBufOda(BufP), false);
        return 0;
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
}

TQmfRef<CTriPdu> CSsiPduFactory::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen,
                                        CTriLogBase* LogP)
{
    // Logs the code, if there is a log, and returns it, so that a caller can log and test in one
    // expression.
    auto Refused = [&](uint32_t Code) {
        if (LogP)
            LogP->LogEvent('e', "<- Error %08X allocating PDU (PduID=%d, PduLen=%d, OdaLen=%d)",
                           Code, int(PduID), int(PduLen), int(OdaLen));
        return Code;
    };

    TQmfRef<CTriPdu> PduP;
    uint32_t Result = SsiNewPdu(PduID, PduLen, m_PoolP, &PduP);
    if (Result == TriRc::BadPduId) {
        Refused(Result);
        try {
            PduP = QmfPoolNew<CSsiPdu_Unrecognized>(m_PoolP.Get(), PduID);
            if (OdaLen) PduP->Attach(m_TrashOdaP.Get(), true);
            return PduP;
        } catch (const std::bad_alloc&) {
            // Falls into the next test, which now treats it as a lack of memory.
            Result = QmfRc::MemAllocFail;
        }
    }
    if (Result != 0) {
        // A bad length ends in null; only a lack of memory goes on to the trash PDU.
        if (Refused(Result) != QmfRc::MemAllocFail) return nullptr;
        // The trash PDU is reused, so its data is set anew each time, to null when this PDU has
        // none.
        m_TrashPduP->Attach(OdaLen ? m_TrashOdaP.Get() : nullptr, OdaLen != 0);
        return m_TrashPduP.Get();
    }

    Result = AttachOda(PduP, OdaLen);
    if (Result == 0) return PduP;
    if (Refused(Result) != QmfRc::MemAllocFail) return nullptr;
    // The PDU itself was created and is kept; only its data is lost. Handlers must test OdaTrunc
    // before they read it.
    PduP->Attach(m_TrashOdaP.Get(), true);
    return PduP;
}
