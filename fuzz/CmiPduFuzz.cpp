// Incoming messaging PDUs: the input is an identifier, body and out-of-line lengths (each u16,
// most significant byte first), then the body and data bytes. The PDU comes from the factory,
// is filled as the transport would fill it, decoded, read by every answer routine, and its
// records' texts are read within their fields; alias-info data is decoded as the client would.
#include "Interface/CIfPduFactory.h"
#include "Interface/CmiAnswer.h"
#include "Interface/CmiPdu.h"

#include <ace/Log_Msg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

uint16_t U16(const uint8_t* DataP)
{
    return uint16_t(DataP[0] << 8 | DataP[1]);
}

// Copies what the input holds, at most Room bytes.
void Fill(uint8_t* DstP, uint32_t Room, const uint8_t* SrcP, size_t Avail)
{
    std::memcpy(DstP, SrcP, std::min<size_t>(Room, Avail));
}

size_t ReadTexts(CTriPdu* PduP)
{
    size_t Len = 0;
    if (auto* McrP = dynamic_cast<CCmiPdu_MCR*>(PduP)) {
        CmiMCRInfo Info;
        McrP->Value2(&Info);
        Len += Info.View().size();
    }
    if (auto* CanP = dynamic_cast<CCmiPdu_CanMsg*>(PduP)) {
        CmiCannedMsgInfo Info;
        CanP->Value2(&Info);
        Len += Info.AddrView().size() + Info.MsgView().size();
    }
    if (auto* GroupP = dynamic_cast<CCmiPdu_GroupRsp*>(PduP)) {
        CmiGrpRspInfo Info;
        GroupP->Value2(&Info);
        Len += Info.View().size();
    }
    return Len;
}

void ReadAnswers(CTriPdu* PduP)
{
    uint32_t Cookie = 0;
    CmiLocation Location;
    CmiAlias Alias;
    CmiMessageKey Key;
    TQmfRef<CmiAliasData> DataP;
    CmiAnswer(0, PduP);
    CmiAnswer(0, PduP, &Cookie);
    CmiAnswer(0, PduP, &Location);
    if (CmiAnswer(0, PduP, &Alias) == 0) Cookie += uint32_t(Alias.View().size());
    CmiAnswer(0, PduP, &Key);
    if (CmiAnswer(0, PduP, nullptr, &DataP) == 0 && DataP->Decode()) {
        CmiAliasData::AliasData Rec;
        for (uint32_t i = 0; DataP->GetAliasRec(i, &Rec); ++i)
            Cookie += Rec.Address;
    }
    volatile uint32_t Sink = Cookie;
    (void)Sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len < 6) return 0;
    const uint16_t PduID = U16(DataP);
    const uint16_t BodyLen = U16(DataP + 2);
    const uint16_t OdaLen = U16(DataP + 4);
    DataP += 6;
    Len -= 6;

    // The factory's refusals would fill standard error.
    static const bool Quiet = (ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR), true);
    (void)Quiet;
    static CIfPduFactory Factory(CmiPdus(), nullptr);
    TQmfRef<CTriPdu> PduP = Factory.NewPdu(PduID, BodyLen, OdaLen, nullptr);
    if (!PduP) return 0;
    Fill(PduP->EncDataP(), std::min<uint32_t>(PduP->EncSize(), BodyLen), DataP, Len);
    const size_t BodyTaken = std::min<size_t>((BodyLen + 3u) & ~3u, Len);
    if (PduP->OdaP())
        Fill(PduP->OdaP()->DataP(), std::min<uint32_t>(PduP->OdaP()->Size(), OdaLen),
             DataP + BodyTaken, Len - BodyTaken);
    if (!PduP->Decode(nullptr, 0)) return 0;
    ReadAnswers(PduP);
    volatile size_t Texts = ReadTexts(PduP);
    (void)Texts;
    return 0;
}
