// The status display client: construction, the server's requests and events dispatched by
// identifier to the notifications, and the posted UDP request.
#include "Interface/CSdiClient.h"

#include "Interface/TIfDispatch.h"
#include "Qmf/QmfResultCodes.h"

#include <new>

namespace {

TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Sdi Client");
}

} // namespace

const TriConfig& CSdiClient::_SdiConfig = TriConfigs::Sdi;

CSdiClient::CSdiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CSdiClient(ClientPool(0), TopicLoggerP, MainLoggerP)
{
}

CSdiClient::CSdiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CSdiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

// A null PoolP is replaced by a new pool from ClientPool(0).
CSdiClient::CSdiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_SdiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP, SdiPdus())
{
}

void CSdiClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    // Under congestion nothing is dispatched: a request with a RspP is answered, and one without
    // is dropped unlogged.
    if (LocalCongestion) {
        if (RspP) AnswerGeneral(RspP, TriRc::RemoteCongestion);
        return;
    }
    // The dispatch ends in one of the Receive overloads below; a false result means the PDU was
    // not taken.
    if (!TIfDispatch<SdiPduTypes>::Call(*this, *PduP, RspP))
        LogEvent('w', "<- PduId 0x%x dropped", PduP->PduID());
}

// Builds the list over the PDU's data and decodes it. Null means the PDU was dropped and the
// reason logged, so callers notify only on a non-null list.
template <typename ListT>
TQmfRef<ListT> CSdiClient::DecodedList(CTriPdu& Pdu, uint32_t SequenceNumber)
{
    const char* NameP = NameOf(Pdu.PduID());
    // Truncated data counts as no data, so a cut list is never decoded in part.
    if (!Pdu.OdaP() || Pdu.OdaTrunc()) {
        LogEvent('w', "<- %s dropped (no data)", NameP);
        return nullptr;
    }
    TQmfRef<ListT> ListP;
    try {
        // The list takes its own reference to the data because its decoded entries point into it.
        ListP = QmfPoolNew<ListT>(PoolP(), TQmfRef<CTriOda>(Pdu.OdaP()), SequenceNumber);
    } catch (const std::bad_alloc&) {
        LogEvent('w', "<- %s dropped (Out Of Memory)", NameP);
        return nullptr;
    }
    // Decoding comes before the notification, so a handler never gets a list that failed half way.
    if (!ListP->Decode()) {
        LogEvent('w', "<- %s dropped (Decode Failed)", NameP);
        return nullptr;
    }
    return ListP;
}

void CSdiClient::Receive(CSdiPdu_ReqPageClose& Pdu, CTriRspTx*)
{
    Notify_PageClose(Pdu.Value());
}

void CSdiClient::Receive(CSdiPdu_ReqPageUpdate& Pdu, CTriRspTx*)
{
    // The PDU's single value is the sequence number here, while for the close PDUs it is the
    // notification's argument.
    if (TQmfRef<CSdiUpdateList> ListP = DecodedList<CSdiUpdateList>(Pdu, Pdu.Value()))
        Notify_Update(ListP);
}

void CSdiClient::Receive(CSdiPdu_ReqFileUpdate& Pdu, CTriRspTx*)
{
    if (TQmfRef<CSdiLogMsgList> ListP = DecodedList<CSdiLogMsgList>(Pdu, Pdu.Value()))
        Notify_Update(ListP);
}

void CSdiClient::Receive(CSdiPdu_ReqFileClose& Pdu, CTriRspTx*)
{
    Notify_FileClose(Pdu.Value());
}

// Use travels as 1 or 0. Only the top two bits of PduInfo are replaced: 0x45 becomes 0x05 with
// PduEvent in bits 6 and 7.
uint32_t CSdiClient::UseUdp(bool Use)
{
    TQmfRef<CTriPdu> PduP = NewOut<CSdiPdu_ReqUseUdp>(uint32_t(Use));
    if (!PduP) return QmfRc::MemAllocFail;
    // Sent as an event: nothing waits for an answer.
    PduP->PduInfo(uint8_t((PduP->PduInfo() & 0x3F) | CTriPdu::PduEvent << 6));
    return PostReq(PduP, nullptr);
}
