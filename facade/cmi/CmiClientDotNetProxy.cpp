// The messaging proxy: the server's requests in their hand-over form, forwarded to the facade's
// sink.
#include "facade/cmi/CmiClientDotNetProxy.h"

#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <string>

namespace Tavrin::QuillmorDotNet {

namespace {

// Passes the server's messaging requests on to the facade's sink, translating native records into
// plain hand-over structures on the way. Each notification converts its key or level and then goes
// through Forward(), which decides whether the sink is called and answers the request itself when
// it is not. Requests with the same shape share a helper that takes the sink's method as a member
// pointer. The responder travels along with each request, so answering a delivered one is up to
// the sink.
_CmiMessageKey HandOver(const CmiMessageKey& Key)
{
    return {Key.DeviceId, Key.Msn};
}

} // namespace

CmiClientDotNetProxy::CmiClientDotNetProxy(const char* HostNameP, const char* UserIdP,
                                           const char* PasswordP, ICmiClientEvent* CmiEventP,
                                           IConnectionClientEvent* ConnEventP, int32_t Port)
    : QuillmorClientDotNetProxy<CCmiClient>(HostNameP, UserIdP, PasswordP, ConnEventP, Port),
      m_CmiEventP(CmiEventP)
{
}

// Either the sink gets the request, or it is answered here: TransactionNotSupported when there is
// no sink or the client is released, InternalError when something was thrown. Callers capture
// their locals by reference, so Deliver must not be kept beyond this call.
template <typename Fn> void CmiClientDotNetProxy::Forward(CCmiRspTx_General* RspP, Fn&& Deliver)
{
    try {
        // The null test comes first because the Deliver functions use m_CmiEventP without a check
        // of their own.
        if (m_CmiEventP && ForwardToSink(Deliver)) return;
        // RspP may be null; the request then simply goes without an answer.
        if (RspP) RspP->Respond(CmiRc::TransactionNotSupported);
    } catch (...) {
        if (RspP) RspP->Respond(TriRc::InternalError);
    }
}

// Notify selects the sink's method, so one body serves the data, delivery and status
// notifications. A new one with a key and a 32-bit value needs only a one-line caller.
void CmiClientDotNetProxy::ForwardValue(KeyValueFn Notify, const CmiMessageKey& Key, uint32_t Value,
                                        CCmiRspTx_General* RspP)
{
    const _CmiMessageKey K = HandOver(Key);
    Forward(RspP, [&] { (m_CmiEventP->*Notify)(K, Value, RspP); });
}

void CmiClientDotNetProxy::ForwardPayload(PayloadFn Notify, const CmiMessageKey& Key,
                                          const CTriOda* PayloadP, CCmiRspTx_General* RspP)
{
    const _CmiMessageKey K = HandOver(Key);
    // A missing payload is handed over as a null pointer with length 0. Otherwise the bytes still
    // belong to the payload, so a sink that needs them after its call must copy them.
    const uint8_t* BytesP = PayloadP ? PayloadP->DataP() : nullptr;
    const uint32_t Len = PayloadP ? PayloadP->Used() : 0;
    Forward(RspP, [&] { (m_CmiEventP->*Notify)(K, BytesP, Len, RspP); });
}

void CmiClientDotNetProxy::ForwardCanned(CannedFn Notify, const CmiMessageKey& Key,
                                         const CmiCannedMsgInfo& Info, CCmiRspTx_General* RspP)
{
    const _CmiMessageKey K = HandOver(Key);
    Forward(RspP, [&] {
        // The views promise no terminator, while the sink takes C strings, hence the copies. They
        // live only until the sink returns. Being made inside the delivery, they cost nothing for
        // a released client, and a failed allocation ends in Forward()'s handler.
        const std::string AddrText(Info.AddrView());
        const std::string MsgText(Info.MsgView());
        (m_CmiEventP->*Notify)(K, {Info.Addr, Info.Msg, AddrText.c_str(), MsgText.c_str()}, RspP);
    });
}

void CmiClientDotNetProxy::Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data,
                                              TQmfRef<CTriOda>, CCmiRspTx_General* RspP)
{
    // The 16-bit value is widened without sign, so 0xFFFF arrives as 65535. The payload is left
    // unnamed because this form has no place for it.
    ForwardValue(&ICmiClientEvent::Notify_MiscDataMsg, Key, Data, RspP);
}

void CmiClientDotNetProxy::Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data,
                                              TQmfRef<CTriOda>, CCmiRspTx_General* RspP)
{
    ForwardValue(&ICmiClientEvent::Notify_MiscDataRsp, Key, Data, RspP);
}

void CmiClientDotNetProxy::Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                          CCmiRspTx_General* RspP)
{
    // The by-value PayloadP holds its reference until this method returns, which keeps the bytes
    // valid throughout the sink's call.
    ForwardPayload(&ICmiClientEvent::Notify_LongMsg, Key, PayloadP, RspP);
}

void CmiClientDotNetProxy::Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                          CCmiRspTx_General* RspP)
{
    ForwardPayload(&ICmiClientEvent::Notify_LongRsp, Key, PayloadP, RspP);
}

void CmiClientDotNetProxy::Notify_DecodedLongMsg(const CmiMessageKey& Key,
                                                 TQmfRef<CTriOda> PayloadP, CCmiRspTx_General* RspP)
{
    ForwardPayload(&ICmiClientEvent::Notify_DecodedLongMsg, Key, PayloadP, RspP);
}

void CmiClientDotNetProxy::Notify_DecodedLongRsp(const CmiMessageKey& Key,
                                                 TQmfRef<CTriOda> PayloadP, CCmiRspTx_General* RspP)
{
    ForwardPayload(&ICmiClientEvent::Notify_DecodedLongRsp, Key, PayloadP, RspP);
}

void CmiClientDotNetProxy::Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                                         CCmiRspTx_General* RspP)
{
    ForwardCanned(&ICmiClientEvent::Notify_CanMsg, Key, Info, RspP);
}

void CmiClientDotNetProxy::Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                                         CCmiRspTx_General* RspP)
{
    ForwardCanned(&ICmiClientEvent::Notify_CanRsp, Key, Info, RspP);
}

void CmiClientDotNetProxy::Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                                               CCmiRspTx_General* RspP)
{
    ForwardValue(&ICmiClientEvent::Notify_MsgDelivered, Key, Result, RspP);
}

void CmiClientDotNetProxy::Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                                             CCmiRspTx_General* RspP)
{
    ForwardValue(&ICmiClientEvent::Notify_MsgXStatus, Key, StatusCode, RspP);
}

void CmiClientDotNetProxy::Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                                      CCmiRspTx_General* RspP)
{
    const _CmiMessageKey K = HandOver(Key);
    Forward(RspP, [&] {
        // The copy supplies the terminator and must outlive the call below, because the structure
        // passed there holds only its address.
        const std::string MsgText(Info.View());
        m_CmiEventP->Notify_MCR(K, {Info.MCR, MsgText.c_str()}, RspP);
    });
}

void CmiClientDotNetProxy::Notify_ServiceLevel(const CmiServiceLevel& Level,
                                               CCmiRspTx_General* RspP)
{
    // Filled by position, so the order must match the fields of _CmiServiceLevel. Two exchanged
    // values of the same type would still compile.
    const _CmiServiceLevel L{Level.PAddr, Level.ServiceLevel, Level.Zone,
                             Level.Spid,  Level.Region,       Level.State};
    Forward(RspP, [&] { m_CmiEventP->Notify_ServiceLevel(L, RspP); });
}

void CmiClientDotNetProxy::Notify_GroupRsp(const CmiMessageKey& GroupKey, const CmiGrpRspInfo& Info,
                                           CCmiRspTx_General* RspP)
{
    const _CmiMessageKey K = HandOver(GroupKey);
    Forward(RspP, [&] {
        // A named local, not a temporary inside the braces, to match the other text conversions;
        // its pointer is good only during the sink's call.
        const std::string MsgText(Info.View());
        m_CmiEventP->Notify_GroupRsp(
            K, {Info.DeviceId, Info.MCR, Info.ReadRcpt, Info.DeliveryRcpt, MsgText.c_str()}, RspP);
    });
}

// The spelling Nofity_ is that of the native virtual function this overrides, whereas the sink's
// method is spelled Notify_. Changing it here alone would break the override.
void CmiClientDotNetProxy::Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP)
{
    Forward(RspP, [&] { m_CmiEventP->Notify_AliasChanged(PAddr, RspP); });
}

void CmiClientDotNetProxy::Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                                        CCmiRspTx_General* RspP)
{
    // Both values are 32-bit numbers, so the compiler would not notice if address and index were
    // exchanged.
    Forward(RspP, [&] { m_CmiEventP->Notify_AdditionalDataChanged(PAddr, DataIndex, RspP); });
}

} // namespace Tavrin::QuillmorDotNet
