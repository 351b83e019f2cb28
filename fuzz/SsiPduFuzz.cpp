// Incoming system status PDUs (the input of PduFuzzInput.h), read by every answer routine and
// taken by the client's own dispatch as the server's events.
#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiClient.h"
#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfException.h"
#include "fuzz/FuzzClient.h"
#include "fuzz/PduFuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The client's own dispatch, given the server's events as a multicast datagram or a stream
// without a responder brings them; its notifications read what they are given.
class CFuzzSsiClient : public TFuzzClient<CSsiClient>
{
public:
    CFuzzSsiClient() : TFuzzClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                          uint32_t DataVersion) override
    {
        m_Sum = m_Sum + std::strlen(FileNameP) + uint32_t(Action) + DataVersion;
    }
    void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) override
    {
        m_Sum = m_Sum + Key + uint32_t(State);
    }
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) override
    {
        for (uint32_t i = 0; i < SummaryP->AlarmCount(); ++i)
            m_Sum = m_Sum + SummaryP->AlarmP(i)->Count;
    }
    // Only ever called with a responder, which no event has.
    void Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge*) override { std::abort(); }

private:
    volatile uint64_t m_Sum = 0;
};

void ReadPdu(TQmfRef<CTriPdu> PduP)
{
    ReadAnswers(PduP);
    static TQmfRef<CFuzzSsiClient> ClientP(new CFuzzSsiClient);
    ClientP->Notify_Req(PduP, nullptr, false);
}

} // namespace

QM_PDU_FUZZ_TARGET(SsiPdus, ReadPdu)
