// The messaging client's interface sink.
#include "facade/cmi/MsgIClientEvent.h"

#include "Interface/CCmiRspTx.h"
#include "Qmf/CQmfInterfaceMsg.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/MsgIClient.h"
#include "facade/FacadeText.h"
#include "facade/cmi/MsgIPool.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// Receives the proxy's notifications and passes them on as facade events. A notification converts
// its records into public values, and Deliver bundles these with a responder made from rspTx into
// shared arguments, which the client then raises through the given On method. Decoded messages
// take an extra step in DeliverDecoded, which first builds an interface message in the messaging
// pool and can answer the request itself when memory runs out. The sink's only state is the
// pointer to its client.
MsgIMessageKey KeyOf(const _CmiMessageKey& Key)
{
    return MsgIMessageKey(int64_t{Key.DeviceId}, int64_t{Key.Msn});
}

// Copies the bytes, so the event arguments do not depend on the caller's buffer once the
// notification returns. A null pointer gives an empty vector whatever Len says.
std::vector<uint8_t> Bytes(const uint8_t* DataP, uint32_t Len)
{
    return DataP ? std::vector<uint8_t>(DataP, DataP + Len) : std::vector<uint8_t>();
}

} // namespace

MsgIClientEvent::MsgIClientEvent(MsgIClient* _MsgIClient) : m_ClientP(_MsgIClient)
{
    // The pointer is only stored before this check, so a null client raises before anything uses
    // it.
    RequireArg(_MsgIClient, "_MsgIClient");
}

// Values are forwarded in the order of ArgsT's constructor parameters, after the responder. ArgsP
// is a local, so releasing it needs no member of the sink. If no handler kept the arguments, that
// release drops the last reference, and with it an unanswered request gets its default answer.
template <typename ArgsT, typename... Values>
void MsgIClientEvent::Deliver(void (MsgIClient::*Raise)(MsgIClient&, const std::shared_ptr<ArgsT>&),
                              CCmiRspTx_General* rspTx, Values&&... values)
{
    auto ArgsP = std::make_shared<ArgsT>(std::make_unique<MsgIRspTx_General>(rspTx),
                                         std::forward<Values>(values)...);
    m_ClientP->Deliver(Raise, ArgsP);
}

// Builds the message before any responder exists, so an allocation failure can be answered on the
// raw rspTx and the event dropped.
template <typename ArgsT>
void MsgIClientEvent::DeliverDecoded(void (MsgIClient::*Raise)(MsgIClient&,
                                                               const std::shared_ptr<ArgsT>&),
                                     const _CmiMessageKey& key, const uint8_t* payload,
                                     uint32_t payloadLen, CCmiRspTx_General* rspTx)
{
    TQmfRef<CQmfInterfaceMsg> MsgP;
    try {
        // The payload is copied into the pool first, and the message is then built over that copy
        // instead of over the proxy's buffer.
        TQmfRef<CQmfAdjSegOda> OdaP = MsgIPoolCopy<CQmfAdjSegOda>(payload, payloadLen);
        MsgP = new (MsgIPool()) CQmfInterfaceMsg(MsgIPool(), OdaP, false);
    } catch (const std::bad_alloc&) {
        // rspTx may be null here; the failure then ends the notification without an answer.
        if (rspTx) rspTx->Respond(QmfRc::MemAllocFail);
        return;
    }
    // MsgP holds the message until this call returns, so it stays referenced while the payload
    // wrapper is being made over it.
    Deliver(Raise, rspTx, KeyOf(key), std::make_unique<MsgIDecodedPayload>(MsgP.Get()));
}

void MsgIClientEvent::Notify_MiscDataMsg(const _CmiMessageKey& key, uint32_t data,
                                         CCmiRspTx_General* rspTx)
{
    // Braced widening keeps the value unsigned: 0xFFFFFFFF reaches the handler as 4294967295, not
    // -1.
    Deliver(&MsgIClient::OnMiscDataMsg, rspTx, KeyOf(key), int64_t{data});
}

void MsgIClientEvent::Notify_MiscDataRsp(const _CmiMessageKey& key, uint32_t data,
                                         CCmiRspTx_General* rspTx)
{
    Deliver(&MsgIClient::OnMiscDataRsp, rspTx, KeyOf(key), int64_t{data});
}

void MsgIClientEvent::Notify_LongMsg(const _CmiMessageKey& key, const uint8_t* payload,
                                     uint32_t payloadLen, CCmiRspTx_General* rspTx)
{
    // The handler gets the raw bytes as a vector of its own, with no interface message built.
    Deliver(&MsgIClient::OnLongMsg, rspTx, KeyOf(key), Bytes(payload, payloadLen));
}

void MsgIClientEvent::Notify_LongRsp(const _CmiMessageKey& key, const uint8_t* payload,
                                     uint32_t payloadLen, CCmiRspTx_General* rspTx)
{
    Deliver(&MsgIClient::OnLongRsp, rspTx, KeyOf(key), Bytes(payload, payloadLen));
}

void MsgIClientEvent::Notify_DecodedLongMsg(const _CmiMessageKey& key, const uint8_t* payload,
                                            uint32_t payloadLen, CCmiRspTx_General* rspTx)
{
    // Goes through DeliverDecoded, so a shortage of memory can end this notification before the
    // client is called.
    DeliverDecoded(&MsgIClient::OnDecodedLongMsg, key, payload, payloadLen, rspTx);
}

void MsgIClientEvent::Notify_DecodedLongRsp(const _CmiMessageKey& key, const uint8_t* payload,
                                            uint32_t payloadLen, CCmiRspTx_General* rspTx)
{
    DeliverDecoded(&MsgIClient::OnDecodedLongRsp, key, payload, payloadLen, rspTx);
}

void MsgIClientEvent::Notify_CanMsg(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                                    CCmiRspTx_General* rspTx)
{
    // The two numbers are widened, while both texts are passed to MsgICannedMsgInfo as the record
    // holds them.
    Deliver(&MsgIClient::OnCanMsg, rspTx, KeyOf(key),
            MsgICannedMsgInfo(int64_t{info.Addr}, int64_t{info.Msg}, info.AddrStr, info.MsgStr));
}

void MsgIClientEvent::Notify_CanRsp(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                                    CCmiRspTx_General* rspTx)
{
    Deliver(&MsgIClient::OnCanRsp, rspTx, KeyOf(key),
            MsgICannedMsgInfo(int64_t{info.Addr}, int64_t{info.Msg}, info.AddrStr, info.MsgStr));
}

void MsgIClientEvent::Notify_MsgDelivered(const _CmiMessageKey& key, uint32_t result,
                                          CCmiRspTx_General* rspTx)
{
    // The result goes through QuillmorWideCode, unlike the plain widening used for other 32-bit
    // values here.
    Deliver(&MsgIClient::OnMsgDelivered, rspTx, KeyOf(key), QuillmorWideCode(result));
}

void MsgIClientEvent::Notify_MsgXStatus(const _CmiMessageKey& key, uint32_t statusCode,
                                        CCmiRspTx_General* rspTx)
{
    // The cast checks nothing, so a status without a named enumerator still reaches the handler
    // with its number intact.
    Deliver(&MsgIClient::OnMsgXStatus, rspTx, KeyOf(key), static_cast<CmiMsgXStatus>(statusCode));
}

void MsgIClientEvent::Notify_MCR(const _CmiMessageKey& key, const _CmiMCRInfo& info,
                                 CCmiRspTx_General* rspTx)
{
    Deliver(&MsgIClient::OnMCR, rspTx, KeyOf(key), MsgIMCRInfo(int64_t{info.MCR}, info.MsgStr));
}

void MsgIClientEvent::Notify_ServiceLevel(const _CmiServiceLevel& level, CCmiRspTx_General* rspTx)
{
    // This event carries no message key; the device address travels inside the value. All six
    // numbers have the same type, so their order must match the constructor by hand.
    Deliver(&MsgIClient::OnServiceLevel, rspTx,
            MsgIServiceLevel(int64_t{level.PAddr}, int64_t{level.ServiceLevel}, int64_t{level.Zone},
                             int64_t{level.Spid}, int64_t{level.Region}, int64_t{level.State}));
}

void MsgIClientEvent::Notify_GroupRsp(const _CmiMessageKey& groupKey, const _CmiGrpRspInfo& info,
                                      CCmiRspTx_General* rspTx)
{
    // The group's key takes the place of the message key, and the DeviceId in info is handed over
    // separately.
    Deliver(&MsgIClient::OnGroupRsp, rspTx, KeyOf(groupKey),
            MsgIGrpRspInfo(int64_t{info.DeviceId}, int64_t{info.ReadRcpt},
                           int64_t{info.DeliveryRcpt}, int64_t{info.MCR}, info.MsgStr));
}

void MsgIClientEvent::Notify_AliasChanged(uint32_t pAddr, CCmiRspTx_General* rspTx)
{
    // The address is the event's whole content, so a handler that needs the new alias has to ask
    // for it.
    Deliver(&MsgIClient::OnAliasChanged, rspTx, int64_t{pAddr});
}

void MsgIClientEvent::Notify_AdditionalDataChanged(uint32_t pAddr, uint32_t dataIndex,
                                                   CCmiRspTx_General* rspTx)
{
    // Both values become int64_t, so swapping them would still compile; the address has to stay
    // first.
    Deliver(&MsgIClient::OnAddDataChng, rspTx, int64_t{pAddr}, int64_t{dataIndex});
}

} // namespace Tavrin::QuillmorDotNet
