// Incoming messaging PDUs (the input of PduFuzzInput.h), read by every answer routine, with their
// records' texts read within their fields, alias-info data decoded as the client would, and
// given to the client's own dispatch.
#include "Interface/CCmiClient.h"
#include "Interface/CmiAnswer.h"
#include "Interface/CmiPdu.h"
#include "fuzz/FuzzClient.h"
#include "fuzz/PduFuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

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
    FuzzKeep(Cookie);
}

void ReadPdu(TQmfRef<CTriPdu> PduP)
{
    ReadAnswers(PduP);
    FuzzKeep(ReadTexts(PduP));
    // The client's own dispatch and default handlers, as for a request that came without a
    // responder.
    static TQmfRef<TFuzzClient<CCmiClient>> ClientP(
        new TFuzzClient<CCmiClient>(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()));
    ClientP->Notify_Req(PduP, nullptr, false);
}

} // namespace

QM_PDU_FUZZ_TARGET(CmiPdus, ReadPdu)
