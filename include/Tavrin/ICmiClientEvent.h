// ICmiClientEvent: the native sink through which the messaging server's requests reach the
// public MsgIClient, on the transport thread; and the records it hands over.
#pragma once

#include <cstdint>

class CCmiRspTx_General;

namespace Tavrin::QuillmorDotNet {

struct _CmiMessageKey
{
    uint32_t DeviceId;
    uint32_t Msn;
};

// The texts are NUL-terminated.
struct _CmiCannedMsgInfo
{
    uint32_t Addr;
    uint32_t Msg;
    const char* AddrStr;
    const char* MsgStr;
};

struct _CmiMCRInfo
{
    uint32_t MCR;
    const char* MsgStr;
};

struct _CmiGrpRspInfo
{
    uint32_t DeviceId;
    uint32_t MCR;
    uint32_t ReadRcpt;
    uint32_t DeliveryRcpt;
    const char* MsgStr;
};

struct _CmiServiceLevel
{
    uint32_t PAddr;
    uint32_t ServiceLevel;
    uint32_t Zone;
    uint32_t Spid;
    uint32_t Region;
    uint32_t State;
};

// The fifteen requests, in slot order. Records and payload bytes live for the call only. Each
// comes with the request's responder (null for a request sent without one), which the sink
// answers once or hands on with a reference of its own.
class ICmiClientEvent
{
public:
    virtual ~ICmiClientEvent() = default;

    virtual void Notify_MiscDataMsg(const _CmiMessageKey& key, uint32_t data,
                                    CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_MiscDataRsp(const _CmiMessageKey& key, uint32_t data,
                                    CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_LongMsg(const _CmiMessageKey& key, const uint8_t* payload,
                                uint32_t payloadLen, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_LongRsp(const _CmiMessageKey& key, const uint8_t* payload,
                                uint32_t payloadLen, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_DecodedLongMsg(const _CmiMessageKey& key, const uint8_t* payload,
                                       uint32_t payloadLen, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_DecodedLongRsp(const _CmiMessageKey& key, const uint8_t* payload,
                                       uint32_t payloadLen, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_CanMsg(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                               CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_CanRsp(const _CmiMessageKey& key, const _CmiCannedMsgInfo& info,
                               CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_MsgDelivered(const _CmiMessageKey& key, uint32_t result,
                                     CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_MsgXStatus(const _CmiMessageKey& key, uint32_t statusCode,
                                   CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_MCR(const _CmiMessageKey& key, const _CmiMCRInfo& info,
                            CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_ServiceLevel(const _CmiServiceLevel& level, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_GroupRsp(const _CmiMessageKey& groupKey, const _CmiGrpRspInfo& info,
                                 CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_AliasChanged(uint32_t pAddr, CCmiRspTx_General* rspTx) = 0;
    virtual void Notify_AdditionalDataChanged(uint32_t pAddr, uint32_t dataIndex,
                                              CCmiRspTx_General* rspTx) = 0;
};

} // namespace Tavrin::QuillmorDotNet
