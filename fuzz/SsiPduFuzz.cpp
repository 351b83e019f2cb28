// Incoming system status PDUs: the input is an identifier, body and out-of-line lengths (each
// u16, most significant byte first), then the body and data bytes. The PDU comes from the
// factory, is filled as the transport would fill it, decoded, and read by every answer routine
// and, for alarm events, as an alarm summary.
#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiPduFactory.h"
#include "Interface/SsiAnswer.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfException.h"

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

void ReadAnswers(CTriPdu* PduP)
{
    uint32_t Value = 0;
    SsiAnswerResult(0, PduP);
    SsiAnswerValue(0, PduP, &Value);
    SsiAnswerValue(0, PduP, &Value, 0x4086);
    TQmfRef<CTriOda> DataP;
    SsiAnswerData(0, PduP, &DataP);
    TQmfRef<CSsiAlarmSummary> SumP;
    if (SsiAnswerAlarms(0, PduP, nullptr, &SumP) == 0)
        for (uint32_t i = 0; i < SumP->AlarmCount(); ++i)
            Value += SumP->AlarmP(i)->Count;
    TQmfRef<CQmfProcBuf> FileP;
    if (SsiAnswerFile(0, PduP, &FileP) == 0) {
        TQmfRef<CQmfCfgFile> CfgP;
        try {
            SsiDecodeSysFile(FileP, &CfgP);
        } catch (const CQmfException&) {
        }
    }
    char Text[128];
    SsiAnswerErrorText(0, PduP, Text, sizeof Text);
    SsiAnswerMessage(PduP, Text, sizeof Text);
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

    static CSsiPduFactory Factory(nullptr);
    TQmfRef<CTriPdu> PduP = Factory.NewPdu(PduID, BodyLen, OdaLen, nullptr);
    if (!PduP) return 0;
    Fill(PduP->EncDataP(), std::min<uint32_t>(PduP->EncSize(), BodyLen), DataP, Len);
    const size_t BodyTaken = std::min<size_t>((BodyLen + 3u) & ~3u, Len);
    if (PduP->OdaP())
        Fill(PduP->OdaP()->DataP(), std::min<uint32_t>(PduP->OdaP()->Size(), OdaLen),
             DataP + BodyTaken, Len - BodyTaken);
    if (!PduP->Decode(nullptr, 0)) return 0;
    ReadAnswers(PduP);
    if (PduP->PduID() == 0x8042 && PduP->OdaP() && !PduP->OdaTrunc()) {
        TQmfRef<CSsiAlarmSummary> SumP(new CSsiAlarmSummary(PduP->OdaP()));
        if (SumP->Decode())
            for (uint32_t i = 0; i < SumP->AlarmCount(); ++i)
                SumP->AlarmP(i)->Level ^= 1;
    }
    return 0;
}
