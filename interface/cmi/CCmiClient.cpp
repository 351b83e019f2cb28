// The messaging client: construction, the server's requests dispatched by identifier to their
// handlers with their log lines, and the handlers' defaults.
#include "Interface/CCmiClient.h"

#include "Interface/CmiResultCodes.h"
#include "Interface/TIfDispatch.h"
#include "Qmf/QmfResultCodes.h"

#include <new>
#include <string_view>
#include <utility>

namespace {

// Used by the constructors that are given a size or nothing, and in place of a null pool.
TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Cmi Client");
}

// The record of a one-record PDU; the two of a two-record PDU.
template <typename T, uint32_t ID, uint32_t Life> T ValueOf(const TQmfPdu_OneItem<T, ID, Life>& Pdu)
{
    T Value;
    Pdu.Value(&Value);
    return Value;
}

// Returns both records in wire order of the PDU, first and second, so that the handlers below can
// unpack them by name in one line.
template <typename T1, typename T2, uint32_t ID, uint32_t Life>
std::pair<T1, T2> ValuesOf(const TQmfPdu_TwoItem<T1, T2, ID, Life>& Pdu)
{
    std::pair<T1, T2> Values;
    Pdu.Value1(&Values.first);
    Pdu.Value2(&Values.second);
    return Values;
}

// The answer of every default handler at the end of the file. A null RspP means there is nothing
// to answer through, and nothing is sent.
void NotSupported(CCmiRspTx_General* RspP)
{
    if (RspP) RspP->Respond(CmiRc::TransactionNotSupported);
}

} // namespace

const TriConfig& CCmiClient::_CmiConfig = TriConfigs::Cmi;

CCmiClient::CCmiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CCmiClient(ClientPool(0), TopicLoggerP, MainLoggerP)
{
}

CCmiClient::CCmiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CCmiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

// The other two constructors end here. A null PoolP is replaced by a pool made with size 0, the
// same one the constructor without a size asks for.
CCmiClient::CCmiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_CmiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP, CmiPdus())
{
}

// Three stages in a fixed order: congestion refuses the request outright, then the dispatch by
// identifier is tried, and what it does not take is answered as unrecognized.
void CCmiClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    // Tested before the dispatch, so under congestion no handler runs and no request line is
    // logged here.
    if (LocalCongestion) {
        if (RspP) AnswerGeneral(RspP, TriRc::RemoteCongestion);
        return;
    }
    // A true result ends the work; everything below handles a PDU that the dispatch did not take.
    if (TIfDispatch<CmiPduTypes>::Call(*this, *PduP, RspP)) return;
    LogEvent('w', "Invalid incoming Cmi PDU: 0x%x", PduP->PduID());
    TQmfRef<CCmiRspTx_General> ResponderP;
    // Both tests are needed: Responder also returns true when there is no RspP, and then leaves
    // ResponderP null.
    if (Responder(*PduP, RspP, "????", &ResponderP) && ResponderP)
        ResponderP->Respond(CmiRc::UnrecognizedPdu);
    LogEvent('w', "<- Req ???");
}

// Wraps RspP in a responder that the handlers can answer through. There are three outcomes: true
// with a null responder when RspP is null, true with a new responder, and false when the pool has
// no memory, which is logged. On false the callers go no further with the request.
bool CCmiClient::Responder(CTriPdu& Pdu, CTriRspTx* RspP, const char* NameP,
                           TQmfRef<CCmiRspTx_General>* ResponderP)
{
    if (!RspP) return true;
    try {
        *ResponderP = QmfPoolNew<CCmiRspTx_General>(PoolP(), PoolP(), RspP, NameP);
        return true;
    } catch (const std::bad_alloc&) {
        LogEvent('e', "<- Req(%u) %s (no memory for its responder)", Pdu.SerN(), NameP);
        return false;
    }
}

// Common entry for the PDU types: makes the responder, then lets overload resolution pick the
// Handle for PduT. The return type names that Handle call, so the template drops out of overload
// resolution for a type that has no matching Handle.
template <typename PduT>
auto CCmiClient::Receive(PduT& Pdu, CTriRspTx* RspP) -> decltype(Handle(Pdu, nullptr))
{
    // This reference keeps the responder alive while Handle runs. A handler that answers after
    // returning has to hold a reference of its own, since this one ends with the function.
    TQmfRef<CCmiRspTx_General> ResponderP;
    if (Responder(Pdu, RspP, NameOf(Pdu.PduID()), &ResponderP)) Handle(Pdu, ResponderP);
}

// Shared path of the four payload kinds, which differ only in the log text and the member function
// to call. It logs, refuses truncated data, and otherwise hands the key and the payload to
// Handler.
void CCmiClient::HandlePayload(CTriPdu& Pdu, const CmiMessageKey& Key, const char* WhatP,
                               PayloadHandler Handler, CCmiRspTx_General* RspP)
{
    // Takes a counted reference, so that a handler can keep the payload beyond the life of the
    // PDU.
    TQmfRef<CTriOda> PayloadP(Pdu.OdaP());
    // Logged before the truncation test, so a request refused there still shows in the log.
    LogEvent('i', "<- Req(%u) %s (%d.%d, Size=%d)", Pdu.SerN(), WhatP, int(Key.DeviceId),
             int(Key.Msn), CmiPayloadLen(PayloadP));
    // Data cut short went to the trash when memory ran out: it is not the payload.
    if (Pdu.OdaTrunc()) {
        // The memory failure takes the place of the handler's answer; without a responder the
        // request ends here with just its log line.
        if (RspP) RspP->Respond(QmfRc::MemAllocFail);
        return;
    }
    (this->*Handler)(Key, PayloadP, RspP);
}

// The key is the PDU's single record; the message itself travels as out-of-line data, which
// HandlePayload picks up.
void CCmiClient::Handle(CCmiPdu_LongMsg& Pdu, CCmiRspTx_General* RspP)
{
    HandlePayload(Pdu, ValueOf(Pdu), "Outbound Long Msg", &CCmiClient::Notify_LongMsg, RspP);
}

void CCmiClient::Handle(CCmiPdu_LongRsp& Pdu, CCmiRspTx_General* RspP)
{
    HandlePayload(Pdu, ValueOf(Pdu), "Outbound Long Rsp", &CCmiClient::Notify_LongRsp, RspP);
}

void CCmiClient::Handle(CCmiPdu_DecodedLongMsg& Pdu, CCmiRspTx_General* RspP)
{
    HandlePayload(Pdu, ValueOf(Pdu), "Outbound Decoded Long Msg",
                  &CCmiClient::Notify_DecodedLongMsg, RspP);
}

void CCmiClient::Handle(CCmiPdu_DecodedLongRsp& Pdu, CCmiRspTx_General* RspP)
{
    HandlePayload(Pdu, ValueOf(Pdu), "Outbound Decoded Long Rsp",
                  &CCmiClient::Notify_DecodedLongRsp, RspP);
}

// Shared path of the two misc data kinds. The 16-bit Data comes from the PDU body and is passed on
// beside the out-of-line data; the log line shows only the key.
void CCmiClient::HandleMiscData(CTriPdu& Pdu, const CmiMessageKey& Key, uint16_t Data,
                                const char* WhatP, MiscDataHandler Handler, CCmiRspTx_General* RspP)
{
    LogEvent('i', "<- Req(%u) %s (%d.%d)", Pdu.SerN(), WhatP, int(Key.DeviceId), int(Key.Msn));
    (this->*Handler)(Key, Data, TQmfRef<CTriOda>(Pdu.OdaP()), RspP);
}

void CCmiClient::Handle(CCmiPdu_MiscDataMsg& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Data] = ValuesOf(Pdu);
    HandleMiscData(Pdu, Key, Data, "Misc Data Msg", &CCmiClient::Notify_MiscDataMsg, RspP);
}

void CCmiClient::Handle(CCmiPdu_MiscDataRsp& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Data] = ValuesOf(Pdu);
    HandleMiscData(Pdu, Key, Data, "Misc Data Rsp", &CCmiClient::Notify_MiscDataRsp, RspP);
}

// Shared path of the two canned kinds. Everything is in the PDU body, so no payload is involved;
// the log shows the key as device.number and the canned message as Addr:Msg, for instance (17.4)
// (2:9).
void CCmiClient::HandleCanned(CTriPdu& Pdu, const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                              const char* WhatP, CannedHandler Handler, CCmiRspTx_General* RspP)
{
    LogEvent('i', "<- Req(%u) %s (%d.%d) (%d:%d)", Pdu.SerN(), WhatP, int(Key.DeviceId),
             int(Key.Msn), int(Info.Addr), int(Info.Msg));
    (this->*Handler)(Key, Info, RspP);
}

void CCmiClient::Handle(CCmiPdu_CanMsg& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Info] = ValuesOf(Pdu);
    HandleCanned(Pdu, Key, Info, "Can Msg", &CCmiClient::Notify_CanMsg, RspP);
}

void CCmiClient::Handle(CCmiPdu_CanRsp& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Info] = ValuesOf(Pdu);
    HandleCanned(Pdu, Key, Info, "Can Rsp", &CCmiClient::Notify_CanRsp, RspP);
}

void CCmiClient::Handle(CCmiPdu_MsgDelivered& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Result] = ValuesOf(Pdu);
    // Zero is logged as success and any other value as eight hex digits, for instance 31 as
    // 0000001F.
    if (Result == 0)
        LogEvent('i', "<- Req(%u) Msg Delivered (%d.%d) (success)", Pdu.SerN(), int(Key.DeviceId),
                 int(Key.Msn));
    else
        LogEvent('i', "<- Req(%u) Msg Delivered (%d.%d) (result=%08X)", Pdu.SerN(),
                 int(Key.DeviceId), int(Key.Msn), Result);
    // Called for success and failure alike; the handler has to look at Result itself.
    Notify_MsgDelivered(Key, Result, RspP);
}

// Status is passed on uninterpreted, to the handler named Notify_MsgXStatus.
void CCmiClient::Handle(CCmiPdu_MsgStatus& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Status] = ValuesOf(Pdu);
    LogEvent('i', "<- Req(%u) Msg Status (%d.%d) (Status=%08X)", Pdu.SerN(), int(Key.DeviceId),
             int(Key.Msn), Status);
    Notify_MsgXStatus(Key, Status, RspP);
}

void CCmiClient::Handle(CCmiPdu_MCR& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Info] = ValuesOf(Pdu);
    // The view carries its own length, which the %.*s below takes as precision, so the text needs
    // no terminator: a view of 5 characters prints exactly 5.
    const std::string_view Text = Info.View();
    LogEvent('i', "<- Req(%u) MCR (%d.%d) (%d) (%.*s)", Pdu.SerN(), int(Key.DeviceId), int(Key.Msn),
             int(Info.MCR), int(Text.size()), Text.data());
    Notify_MCR(Key, Info, RspP);
}

// The PDU holds one record, and the handler gets it whole; there is no message key here.
void CCmiClient::Handle(CCmiPdu_ServiceLevel& Pdu, CCmiRspTx_General* RspP)
{
    const CmiServiceLevel Level = ValueOf(Pdu);
    LogEvent('i', "<- Req(%u) Service Level (%d, Sl=%d)", Pdu.SerN(), int(Level.PAddr),
             int(Level.ServiceLevel));
    Notify_ServiceLevel(Level, RspP);
}

// Two device ids are involved: the one in Key and the one in Info, which the log prints as PAddr.
void CCmiClient::Handle(CCmiPdu_GroupRsp& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Info] = ValuesOf(Pdu);
    LogEvent('i', "<- Req(%u) Group Rsp (%d.%d, PAddr=%d)", Pdu.SerN(), int(Key.DeviceId),
             int(Key.Msn), int(Info.DeviceId));
    Notify_GroupRsp(Key, Info, RspP);
}

// The value logged after Addr= is Info.AddrType, not an address.
void CCmiClient::Handle(CCmiPdu_ForwardMsg& Pdu, CCmiRspTx_General* RspP)
{
    const auto [Key, Info] = ValuesOf(Pdu);
    LogEvent('i', "<- Req(%u) Fwd Msg (%d.%d, PAddr=%d, Addr=%d)", Pdu.SerN(), int(Key.DeviceId),
             int(Key.Msn), int(Info.PAddr), int(Info.AddrType));
    Notify_ForwardMsg(Key, Info, RspP);
}

void CCmiClient::Handle(CCmiPdu_AliasChanged& Pdu, CCmiRspTx_General* RspP)
{
    const uint32_t PAddr = ValueOf(Pdu);
    // The cast matches %d, so an address above 2147483647 prints as negative; the handler still
    // gets the unsigned value.
    LogEvent('i', "<- Req(%u) Alias Changed (PAddr=%d)", Pdu.SerN(), int(PAddr));
    // The spelling Nofity is the handler's declared name, and an override has to use it too.
    Nofity_AliasChanged(PAddr, RspP);
}

// Both records are plain 32-bit numbers, so their order in the PDU alone tells the address from
// the index.
void CCmiClient::Handle(CCmiPdu_DeviceDataChanged& Pdu, CCmiRspTx_General* RspP)
{
    const auto [PAddr, Index] = ValuesOf(Pdu);
    LogEvent('i', "<- Req(%u) Device Data Changed (PAddr=%d, Index=%d)", Pdu.SerN(), int(PAddr),
             int(Index));
    Nofity_AdditionalDataChanged(PAddr, Index, RspP);
}

// This and the handlers below are the defaults, which refuse the request. An override also takes
// over the duty to answer, since the Handle functions send nothing after calling it, and has to
// expect a null RspP.
void CCmiClient::Notify_MiscDataMsg(const CmiMessageKey&, uint16_t, TQmfRef<CTriOda>,
                                    CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_MiscDataRsp(const CmiMessageKey&, uint16_t, TQmfRef<CTriOda>,
                                    CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

// Reached only with data that was not truncated; HandlePayload has already refused the rest.
void CCmiClient::Notify_LongMsg(const CmiMessageKey&, TQmfRef<CTriOda>, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_LongRsp(const CmiMessageKey&, TQmfRef<CTriOda>, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_DecodedLongMsg(const CmiMessageKey&, TQmfRef<CTriOda>,
                                       CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_DecodedLongRsp(const CmiMessageKey&, TQmfRef<CTriOda>,
                                       CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_CanMsg(const CmiMessageKey&, const CmiCannedMsgInfo&,
                               CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_CanRsp(const CmiMessageKey&, const CmiCannedMsgInfo&,
                               CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

// Even a report of successful delivery is refused until a derived class overrides this.
void CCmiClient::Notify_MsgDelivered(const CmiMessageKey&, uint32_t, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_MsgXStatus(const CmiMessageKey&, uint32_t, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_MCR(const CmiMessageKey&, const CmiMCRInfo&, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_ServiceLevel(const CmiServiceLevel&, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_GroupRsp(const CmiMessageKey&, const CmiGrpRspInfo&,
                                 CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Notify_ForwardMsg(const CmiMessageKey&, const CmiFwdMsgInfo&,
                                   CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

void CCmiClient::Nofity_AliasChanged(uint32_t, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}

// The arguments are the address and then the index, as Handle unpacks them; both are uint32_t, so
// the compiler would not notice a swap.
void CCmiClient::Nofity_AdditionalDataChanged(uint32_t, uint32_t, CCmiRspTx_General* RspP)
{
    NotSupported(RspP);
}
