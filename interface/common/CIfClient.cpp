// What the interface clients share: incoming PDUs, transactions, postings and their log lines.
#include "Interface/CIfClient.h"

#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/QmfResultCodes.h"

// Gives interface clients their common path for requests and incoming PDUs, driven by the table in
// Set. Incoming PDUs are made by the factory, which logs through this client. Requests go out
// through Xact, which returns the result, or through Post, which delivers it to a receiver; both
// accept a null PDU and report it as MemAllocFail. LogBefore and LogAfter write the lines a
// request's log settings ask for.
CIfClient::CIfClient(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP,
                     TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP,
                     const CIfPduSet& Set)
    : CTriClient(ConfigP, PoolP, TopicLoggerP, MainLoggerP), m_Factory(Set, CTriEndpoint::PoolP())
{
}

TQmfRef<CTriPdu> CIfClient::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    return m_Factory.NewPdu(PduID, PduLen, OdaLen, this);
}

const char* CIfClient::NameOf(uint32_t PduID) const
{
    const IfPduInfo* RowP = PduSet().ByID(PduID);
    // An unknown identifier gives an empty string, not null, because the name goes straight into
    // %s formats.
    return RowP ? RowP->NameP : "";
}

uint32_t CIfClient::Xact(TQmfRef<CTriPdu> PduP, uint32_t PduID, TQmfRef<CTriPdu>* RspPP)
{
    return XactNamed(NameOf(PduID), PduP, RspPP);
}

uint32_t CIfClient::XactNamed(const char* NameP, TQmfRef<CTriPdu> PduP, TQmfRef<CTriPdu>* RspPP)
{
    if (!PduP) return QmfRc::MemAllocFail;
    // This result stands if XactReq returns without setting one.
    uint32_t Result = QmfRc::UnexpectedError;
    *RspPP = XactReq(PduP, &Result, NameP);
    return Result;
}

void CIfClient::Post(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                     CTriRspRx* RspP)
{
    // Logged before the null test, so a request that could not be allocated has its line too.
    if (Log.AsyncPosted) LogEvent('i', "-> Req %s", NameOf(PduID));
    if (!PduP) {
        // Nothing was sent, so there is no serial number to give; the receiver still learns the
        // outcome, as Post returns nothing.
        RspP->ProcResult(CTriPdu::NoSerN, QmfRc::MemAllocFail);
        return;
    }
    PostReq(PduP, RspP);
}

void CIfClient::LogBefore(const IfRequestLog& Log, uint32_t PduID, CTriPdu* PduP)
{
    if (Log.SyncBefore == IfRequestLog::Plain) LogEvent('i', "-> Req %s ", NameOf(PduID));
    if (Log.SyncBefore == IfRequestLog::WithString) {
        // A null PDU or one of another class is logged with an empty string.
        const auto* StringPduP = dynamic_cast<const CQmfPdu_String*>(PduP);
        LogEvent('i', "-> Req %s (%s)", NameOf(PduID), StringPduP ? StringPduP->StringP() : "");
    }
}

void CIfClient::LogAfter(const IfRequestLog& Log, uint32_t PduID, uint32_t Result, uint32_t Value)
{
    if (!Log.SyncAfter) return;
    // Value is logged only if a label is set; otherwise it is ignored.
    if (Log.ValueLabelP)
        LogEvent('i', "<- Rsp %s (%08X %s=%08x)", NameOf(PduID), Result, Log.ValueLabelP, Value);
    else
        LogEvent('i', "<- Rsp %s (%08X)", NameOf(PduID), Result);
}

void CIfClient::AnswerGeneral(CTriRspTx* RspP, uint32_t Result)
{
    // The table row supplies the answer's lifetime; without a row the deadline is computed with 0.
    const IfPduInfo* RowP = PduSet().ByID(PduSet().GeneralRspID());
    try {
        RspP->Respond(new (PoolP().Get()) CQmfPdu_1Value(
            PduSet().GeneralRspID(), QmfPduDeadline(Tri_CurrentTime(), RowP ? RowP->Lifetime : 0),
            Result, DummyArg{}));
    } catch (const std::bad_alloc&) {
        // Unanswered: the server's request runs into its time-out.
    }
}
