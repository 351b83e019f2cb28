// Incoming status display PDUs (the input of PduFuzzInput.h): every answer routine reads them,
// and the client's own dispatch takes them as the server's requests and events, its
// notifications reading every update and message delivered within the data that carried them.
#include "Interface/CSdiClient.h"
#include "Interface/SdiAnswer.h"
#include "Interface/SdiPdu.h"
#include "fuzz/FuzzClient.h"
#include "fuzz/PduFuzzInput.h"
#include "fuzz/SdiFuzzRead.h"

#include <cstddef>
#include <cstdint>

namespace {

class CFuzzSdiClient : public TFuzzClient<CSdiClient>
{
public:
    CFuzzSdiClient() : TFuzzClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Receive(TQmfRef<CTriPdu> PduP)
    {
        m_DataP = PduP->OdaP();
        Notify_Req(PduP, nullptr, false);
        m_DataP = nullptr;
    }

    void Notify_Update(TQmfRef<CSdiLogMsgList> ListP) override
    {
        m_Sum = m_Sum + FuzzReadMessages(*ListP, *m_DataP);
    }
    void Notify_Update(TQmfRef<CSdiUpdateList> ListP) override
    {
        m_Sum = m_Sum + FuzzReadUpdates(*ListP, *m_DataP);
    }
    void Notify_PageClose(uint32_t PageNum) override { m_Sum = m_Sum + PageNum; }
    void Notify_FileClose(uint32_t FileNum) override { m_Sum = m_Sum + FileNum; }

private:
    CTriOda* m_DataP = nullptr;
    volatile uint64_t m_Sum = 0;
};

void ReadPdu(TQmfRef<CTriPdu> PduP)
{
    uint32_t Num = 0;
    SdiAnswerResult(0, PduP);
    SdiAnswerObjNum(0, PduP, nullptr, &Num);
    TQmfRef<CQmfStringList> DirP;
    if (SdiAnswerDir(0, PduP, nullptr, &DirP) == 0)
        while (const char* NameP = DirP->NextP())
            Num += uint32_t(FuzzReadBytes(NameP, std::strlen(NameP)));
    FuzzKeep(Num);
    static TQmfRef<CFuzzSdiClient> ClientP(new CFuzzSdiClient);
    ClientP->Receive(PduP);
}

} // namespace

QM_PDU_FUZZ_TARGET(SdiPdus, ReadPdu)
