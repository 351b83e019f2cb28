// The system status client: construction, incoming PDUs and the dispatch of the server's
// requests and events.
#include "Interface/CSsiClient.h"

#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <cstdio>
#include <new>

namespace {

TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Ssi Client");
}

// A responder from the pool (the general heap when the pool is exhausted); null when neither has
// room.
template <typename T> TQmfRef<T> MakeResponder(CQmfPool* PoolP, CTriRspTx* RspP)
{
    try {
        return QmfPoolNew<T>(PoolP, PoolP, RspP);
    } catch (const std::bad_alloc&) {
        return new (std::nothrow) T(PoolP, RspP);
    }
}

} // namespace

const TriConfig& CSsiClient::_SsiConfig = TriConfigs::Ssi;

CSsiClient::CSsiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CSsiClient(ClientPool(0), TopicLoggerP, MainLoggerP)
{
}

CSsiClient::CSsiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CSsiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

CSsiClient::CSsiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CTriClient(&_SsiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP),
      m_Factory(CTriEndpoint::PoolP())
{
}

TQmfRef<CTriPdu> CSsiClient::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    return m_Factory.NewPdu(PduID, PduLen, OdaLen, this);
}

void CSsiClient::Notify_ModuleBackup(CSsiRspTx_General* RspP)
{
    RspP->Respond(SsiRc::UnsupportedRequest);
}

void CSsiClient::Answer(CTriRspTx* RspP, uint32_t Result)
{
    if (TQmfRef<CTriPdu> PduP = NewOut<CSsiPdu_Rsp_General>(Result)) RspP->Respond(PduP);
}

void CSsiClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    if (LocalCongestion) {
        if (RspP) Answer(RspP, TriRc::RemoteCongestion);
        return;
    }
    const uint32_t PduID = PduP->PduID();
    const bool IsEvent = (PduID & 0xFF) >= 0x40 && (PduID & 0xFF) <= 0x42;
    const bool IsRequest = (PduID & 0xFF) == (CSsiPdu_Req_Challenge::ID & 0xFF) ||
                           (PduID & 0xFF) == SsiPduID_Req_ModuleBackup;
    // The kind of PDU and the way it came must agree: a request can only be answered, an
    // event never.
    if (IsEvent && RspP) {
        LogEvent('w', "<- Req with the event PduId 0x%x refused", PduID);
        Answer(RspP, SsiRc::UnexpectedRequest);
        return;
    }
    if (IsRequest && !RspP) {
        LogEvent('w', "<- Evt with the request PduId 0x%x dropped", PduID);
        return;
    }

    if (auto* ChallengeP = dynamic_cast<CSsiPdu_Req_Challenge*>(PduP.Get())) {
        // Data cut short went to the trash when memory ran out: it is not the challenge.
        if (ChallengeP->OdaTrunc()) {
            Answer(RspP, QmfRc::MemAllocFail);
            return;
        }
        TQmfRef<CSsiRspTx_Challenge> ResponderP = MakeResponder<CSsiRspTx_Challenge>(PoolP(), RspP);
        if (ResponderP) Notify_Challenge(TQmfRef<CTriOda>(ChallengeP->OdaP()), ResponderP);
    } else if (auto* FileP = dynamic_cast<CSsiPdu_Evt_FilEvent*>(PduP.Get())) {
        LogEvent('i', "<- Evt FileEvent (%s a%d v%d)", FileP->StringP(), int(FileP->Flag()),
                 int(FileP->Value()));
        Notify_FileEvent(FileP->StringP(), SsiSysFileAction(FileP->Flag()), FileP->Value());
    } else if (auto* ModP = dynamic_cast<CSsiPdu_Evt_ModEvent*>(PduP.Get())) {
        LogEvent('i', "<- Evt ModuleEvent (%d s%d)", int(ModP->Value1()), int(ModP->Value2()));
        Notify_ModuleEvent(ModP->Value1(), SsiModuleState(ModP->Value2()));
    } else if (dynamic_cast<CSsiPdu_Evt_NewAlm*>(PduP.Get())) {
        Notify_NewAlarms(PduP);
    } else if ((PduID & 0xFF) == SsiPduID_Req_ModuleBackup) {
        TQmfRef<CSsiRspTx_General> ResponderP = MakeResponder<CSsiRspTx_General>(PoolP(), RspP);
        if (ResponderP) Notify_ModuleBackup(ResponderP);
    } else {
        std::printf("CSsiClient::Notify_Req: Unknown PduId 0x%x\n", PduID);
        std::fflush(stdout);
        LogEvent('w', "<- Unknown PduId 0x%x", PduID);
        if (RspP) Answer(RspP, SsiRc::UnrecognizedPdu);
    }
}

void CSsiClient::Notify_NewAlarms(CTriPdu* PduP)
{
    TQmfRef<CSsiAlarmSummary> SummaryP;
    if (PduP->OdaP() && !PduP->OdaTrunc())
        SsiDecodeAlarms(TQmfRef<CTriOda>(PduP->OdaP()), PoolP().Get(), &SummaryP);
    if (!SummaryP) {
        std::printf("CSsiClient::Notify_Req: Decode Alarm Event Failed\n");
        std::fflush(stdout);
        LogEvent('w', "<- Evt AlarmEvent (Decode Failed)");
        return;
    }
    LogEvent('i', "<- Evt AlarmEvent (%d values)", int(SummaryP->AlarmCount()));
    Notify_NewAlarmEvent(SummaryP);
}
