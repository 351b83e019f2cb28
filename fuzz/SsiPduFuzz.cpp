// Incoming system status PDUs (the input of PduFuzzInput.h), read by every answer routine and,
// for alarm events, as an alarm summary.
#include "Interface/CSsiAlarmSummary.h"
#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfException.h"
#include "fuzz/PduFuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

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

void ReadPdu(CTriPdu* PduP)
{
    ReadAnswers(PduP);
    if (PduP->PduID() == 0x8042 && PduP->OdaP() && !PduP->OdaTrunc()) {
        TQmfRef<CSsiAlarmSummary> SumP(new CSsiAlarmSummary(PduP->OdaP()));
        if (SumP->Decode())
            for (uint32_t i = 0; i < SumP->AlarmCount(); ++i)
                SumP->AlarmP(i)->Level ^= 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    static CIfPduFactory Factory(SsiPdus(), nullptr);
    return FuzzPduInput(Factory, DataP, Len, ReadPdu);
}
