// The system status client: construction, and the server's requests and events, dispatched by
// identifier to the notifications.
#include "Interface/CSsiClient.h"

#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Interface/TIfDispatch.h"
#include "Qmf/QmfResultCodes.h"

#include <cstdio>
#include <new>

namespace {

// Sets up the system status client and sorts what the server sends. Notify_Req turns away PDUs
// under congestion and those whose kind does not fit the way they came; TIfDispatch then calls the
// Receive overload for the PDU's class. Receive unpacks the fields and calls a Notify_ method,
// with a responder object for a request and with data alone for an event.
TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Ssi Client");
}

// A responder from the pool (the general heap when the pool is exhausted); null when neither has
// room.
template <typename T> TQmfRef<T> MakeResponder(CQmfPool* PoolP, CTriRspTx* RspP)
{
    try {
        // The pool serves twice: it holds the responder, and the responder later allocates its
        // answer from it.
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

// PoolP may be null; a new pool made with MemAlloc 0 then takes its place. The other constructors
// end here too.
CSsiClient::CSsiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_SsiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP, SsiPdus())
{
}

// Answers with UnsupportedRequest, so the server gets a reply although nothing is backed up.
void CSsiClient::Notify_ModuleBackup(CSsiRspTx_General* RspP)
{
    RspP->Respond(SsiRc::UnsupportedRequest);
}

void CSsiClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    // Comes before any look at the PDU. Under congestion a request is answered at once, while an
    // event is dropped without a log entry.
    if (LocalCongestion) {
        if (RspP) AnswerGeneral(RspP, TriRc::RemoteCongestion);
        return;
    }
    const uint32_t PduID = PduP->PduID();
    // The kind of PDU and the way it came must agree: a request can only be answered, an
    // event never.
    if (const IfPduInfo* RowP = PduSet().ByLowByte(PduID)) {
        // RspP tells how the PDU came: it is set when the sender expects an answer and null for an
        // event.
        if (RowP->Type() == CTriPdu::PduEvent && RspP) {
            LogEvent('w', "<- Req with the event PduId 0x%x refused", PduID);
            AnswerGeneral(RspP, SsiRc::UnexpectedRequest);
            return;
        }
        // Requests that belong to the client alone are not caught by this test; they go on to the
        // dispatcher.
        if (RowP->Type() == CTriPdu::PduRequest && RowP->From != IfPduFrom::Client && !RspP) {
            LogEvent('w', "<- Evt with the request PduId 0x%x dropped", PduID);
            return;
        }
    }
    // The Receive methods for requests use RspP without testing it and rely on the kind check
    // above. A false return means that no class matched, and the PDU is then reported as unknown.
    if (TIfDispatch<SsiPduTypes>::Call(*this, *PduP, RspP)) return;
    std::printf("CSsiClient::Notify_Req: Unknown PduId 0x%x\n", PduID);
    std::fflush(stdout);
    LogEvent('w', "<- Unknown PduId 0x%x", PduID);
    if (RspP) AnswerGeneral(RspP, SsiRc::UnrecognizedPdu);
}

void CSsiClient::Receive(CSsiPdu_Req_Challenge& Pdu, CTriRspTx* RspP)
{
    // Data cut short went to the trash when memory ran out: it is not the challenge.
    if (Pdu.OdaTrunc()) {
        AnswerGeneral(RspP, QmfRc::MemAllocFail);
        return;
    }
    TQmfRef<CSsiRspTx_Challenge> ResponderP = MakeResponder<CSsiRspTx_Challenge>(PoolP(), RspP);
    if (ResponderP) Notify_Challenge(TQmfRef<CTriOda>(Pdu.OdaP()), ResponderP);
}

void CSsiClient::Receive(CSsiPdu_Evt_FilEvent& Pdu, CTriRspTx*)
{
    LogEvent('i', "<- Evt FileEvent (%s a%d v%d)", Pdu.StringP(), int(Pdu.Flag()),
             int(Pdu.Value()));
    Notify_FileEvent(Pdu.StringP(), SsiSysFileAction(Pdu.Flag()), Pdu.Value());
}

void CSsiClient::Receive(CSsiPdu_Evt_ModEvent& Pdu, CTriRspTx*)
{
    LogEvent('i', "<- Evt ModuleEvent (%d s%d)", int(Pdu.Value1()), int(Pdu.Value2()));
    // The number is cast as sent, so a handler can meet a state that has no enumerator.
    Notify_ModuleEvent(Pdu.Value1(), SsiModuleState(Pdu.Value2()));
}

void CSsiClient::Receive(CSsiPdu_Evt_NewAlm& Pdu, CTriRspTx*)
{
    TQmfRef<CSsiAlarmSummary> SummaryP;
    // Missing or truncated data leaves SummaryP null and so ends in the same way as data that
    // fails to decode.
    if (Pdu.OdaP() && !Pdu.OdaTrunc())
        SsiDecodeAlarms(TQmfRef<CTriOda>(Pdu.OdaP()), PoolP().Get(), &SummaryP);
    if (!SummaryP) {
        std::printf("CSsiClient::Notify_Req: Decode Alarm Event Failed\n");
        std::fflush(stdout);
        LogEvent('w', "<- Evt AlarmEvent (Decode Failed)");
        return;
    }
    LogEvent('i', "<- Evt AlarmEvent (%d values)", int(SummaryP->AlarmCount()));
    Notify_NewAlarmEvent(SummaryP);
}

void CSsiClient::Receive(CSsiPdu_Req_ModuleBackup&, CTriRspTx* RspP)
{
    TQmfRef<CSsiRspTx_General> ResponderP = MakeResponder<CSsiRspTx_General>(PoolP(), RspP);
    if (ResponderP) Notify_ModuleBackup(ResponderP);
}
