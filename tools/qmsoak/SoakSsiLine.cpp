// The system status line: alarm summaries, the system file "system" and the computer index.
#include "Interface/CSsiClient.h"
#include "Interface/SsiResultCodes.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakReceivers.h"
#include "qmsoak/TSoakAsyncLine.h"

namespace {

class CSsiSoakClient : public TSoakClient<CSsiClient>
{
public:
    using TSoakClient::TSoakClient;
    void Notify_FileEvent(const char*, SsiSysFileAction, uint32_t) override {}
    void Notify_ModuleEvent(uint32_t, SsiModuleState) override {}
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary>) override {}
    // The challenge is answered at once with a refusal, so it is not left waiting for a response;
    // the data it carries is not looked at.
    void Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge* RspP) override
    {
        RspP->Respond(SsiRc::UnsupportedRequest);
    }
};

// Needs a class of its own because its success reply carries a summary without a code, which the
// shared receivers do not cover.
class CAlarmsRx : public TSoakRx<CSsiRspRx_GetAlarm>
{
public:
    using TSoakRx::TSoakRx;
    void Reply(uint32_t Result) override { m_SlotP->End(Result); }
    // A summary arrives only on success, so the slot ends with 0. Each request must reach End once
    // through one of the two overloads: the ledger counts a second end as doubled, and that fails
    // the run.
    void Reply(TQmfRef<CSsiAlarmSummary>) override { m_SlotP->End(0); }
};

class CFileRx : public TSoakRx<CSsiRspRx_GetFile>
{
public:
    using TSoakRx::TSoakRx;
    void Reply(uint32_t Result) override { m_SlotP->End(Result); }
    // The code decides the end here as well; the file's contents are dropped unread, so only the
    // transaction is checked.
    void Reply(uint32_t Result, TQmfRef<CQmfProcBuf>) override { m_SlotP->End(Result); }
};

struct CSsiSlot : CSoakSlot
{
    CSsiSlot(CSoakLine* LineP, CTriEndpoint* ClientP)
        : CSoakSlot(LineP), Alarms(ClientP, this), File(ClientP, this), Index(ClientP, this)
    {
    }
    CAlarmsRx Alarms;
    CFileRx File;
    // The index is kept in m_Last by the shared receiver, but no later request of this line uses
    // it.
    TSoakValueRx<CSsiRspRx_GetCompIndex, uint32_t> Index;
};

class CSsiLine : public TSoakAsyncLine<CSsiSoakClient, CSsiSlot>
{
public:
    using TSoakAsyncLine::TSoakAsyncLine;

private:
    void Issue(CSoakSlot& Slot) override
    {
        CSsiSlot& S = static_cast<CSsiSlot&>(Slot);
        // Serials 0, 1 and 2 ask for alarms, file and index, then 3 starts over. None of the three
        // needs an earlier reply, so their order is free.
        switch (S.m_Serial % 3) {
        case 0:
            TheClient().Alarm_Get(&S.Alarms);
            break;
        case 1:
            TheClient().SysFile_Get("system", false, &S.File);
            break;
        default:
            TheClient().GetCompIndex(&S.Index);
            break;
        }
    }
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeSsiLine(SoakContext& Ctx, uint32_t Number, bool Tls,
                                           uint32_t Window)
{
    return std::make_unique<CSsiLine>(Ctx, SoakIface::Ssi, Number, Tls, Window);
}
