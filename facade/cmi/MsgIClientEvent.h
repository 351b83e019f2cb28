// MsgIClientEvent (not installed): the messaging client's interface sink, which turns the
// proxy's hand-over records into the public values and event arguments of its MsgIClient.
#pragma once

#include "Tavrin/ICmiClientEvent.h"
#include "facade/QuillmorClientEvent.h"

#include <cstdint>
#include <memory>

namespace Tavrin::QuillmorDotNet {

class MsgIClient;

// Owned by its client, which outlives it; touches nothing of its own once it has called the
// client, so that a handler may dispose the client. A decoded payload the messaging pool cannot
// hold is answered MemAllocFail without an event.
class MsgIClientEvent final : public QuillmorInterfaceEvent, public ICmiClientEvent
{
public:
    // A null client raises ArgumentNullException for "_MsgIClient".
    explicit MsgIClientEvent(MsgIClient* _MsgIClient);

    void Notify_MiscDataMsg(const _CmiMessageKey& key, uint32_t data,
                            CCmiRspTx_General* rspTx) override;
    void Notify_MiscDataRsp(const _CmiMessageKey& key, uint32_t data,
                            CCmiRspTx_General* rspTx) override;
    void Notify_LongMsg(const _CmiMessageKey& key, const uint8_t* payload, uint32_t payloadLen,
                        CCmiRspTx_General* rspTx) override;
    void Notify_LongRsp(const _CmiMessageKey& key, const uint8_t* payload, uint32_t payloadLen,
                        CCmiRspTx_General* rspTx) override;
    void Notify_DecodedLongMsg(const _CmiMessageKey& key, const uint8_t* payload,
                               uint32_t payloadLen, CCmiRspTx_General* rspTx) override;
    void Notify_DecodedLongRsp(const _CmiMessageKey& key, const uint8_t* payload,
                               uint32_t payloadLen, CCmiRspTx_General* rspTx) override;
    void Notify_CanMsg(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                       CCmiRspTx_General* rspTx) override;
    void Notify_CanRsp(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                       CCmiRspTx_General* rspTx) override;
    void Notify_MsgDelivered(const _CmiMessageKey& key, uint32_t result,
                             CCmiRspTx_General* rspTx) override;
    void Notify_MsgXStatus(const _CmiMessageKey& key, uint32_t statusCode,
                           CCmiRspTx_General* rspTx) override;
    void Notify_MCR(const _CmiMessageKey& key, const _CmiMCRInfo& info,
                    CCmiRspTx_General* rspTx) override;
    void Notify_ServiceLevel(const _CmiServiceLevel& level, CCmiRspTx_General* rspTx) override;
    void Notify_GroupRsp(const _CmiMessageKey& groupKey, const _CmiGrpRspInfo& info,
                         CCmiRspTx_General* rspTx) override;
    void Notify_AliasChanged(uint32_t pAddr, CCmiRspTx_General* rspTx) override;
    void Notify_AdditionalDataChanged(uint32_t pAddr, uint32_t dataIndex,
                                      CCmiRspTx_General* rspTx) override;

private:
    // Makes the event's arguments from the request's responder and the values, and has the
    // client raise the event with them through Raise.
    template <typename ArgsT, typename... Values>
    void Deliver(void (MsgIClient::*Raise)(MsgIClient&, const std::shared_ptr<ArgsT>&),
                 CCmiRspTx_General* rspTx, Values&&... values);
    template <typename ArgsT>
    void DeliverDecoded(void (MsgIClient::*Raise)(MsgIClient&, const std::shared_ptr<ArgsT>&),
                        const _CmiMessageKey& key, const uint8_t* payload, uint32_t payloadLen,
                        CCmiRspTx_General* rspTx);

    MsgIClient* m_ClientP;
};

} // namespace Tavrin::QuillmorDotNet
