// The messaging client's proxy (not installed): the native client that hands the server's
// requests to the facade's sink.
#pragma once

#include "Interface/CCmiClient.h"
#include "Tavrin/ICmiClientEvent.h"
#include "facade/QuillmorClientDotNetProxy.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// Each request reaches the sink only while the client is not released (see
// QuillmorClientDotNetProxy), with its records in their hand-over form; one that does not is
// answered TransactionNotSupported. Whatever the sink raises ends here (the transport thread
// never unwinds), and the request is then answered InternalError unless it was answered. The
// forwarded-message responses keep the native client's answer, TransactionNotSupported.
class CmiClientDotNetProxy final : public QuillmorClientDotNetProxy<CCmiClient>
{
public:
    CmiClientDotNetProxy(const char* HostNameP, const char* UserIdP, const char* PasswordP,
                         ICmiClientEvent* CmiEventP, IConnectionClientEvent* ConnEventP,
                         int32_t Port);

    void Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override;
    void Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override;
    void Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override;
    void Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override;
    void Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override;
    void Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override;
    void Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override;
    void Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override;
    void Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                             CCmiRspTx_General* RspP) override;
    void Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                           CCmiRspTx_General* RspP) override;
    void Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                    CCmiRspTx_General* RspP) override;
    void Notify_ServiceLevel(const CmiServiceLevel& Level, CCmiRspTx_General* RspP) override;
    void Notify_GroupRsp(const CmiMessageKey& GroupKey, const CmiGrpRspInfo& Info,
                         CCmiRspTx_General* RspP) override;
    void Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP) override;
    void Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                      CCmiRspTx_General* RspP) override;

private:
    // Runs Deliver through the released check, answering RspP as the class comment says.
    template <typename Fn> void Forward(CCmiRspTx_General* RspP, Fn&& Deliver);

    using PayloadFn = void (ICmiClientEvent::*)(const _CmiMessageKey&, const uint8_t*, uint32_t,
                                                CCmiRspTx_General*);
    using CannedFn = void (ICmiClientEvent::*)(const _CmiMessageKey&, const _CmiCannedMsgInfo&,
                                               CCmiRspTx_General*);
    using KeyValueFn = void (ICmiClientEvent::*)(const _CmiMessageKey&, uint32_t,
                                                 CCmiRspTx_General*);
    // The kinds of the same hand-over form.
    void ForwardValue(KeyValueFn Notify, const CmiMessageKey& Key, uint32_t Value,
                      CCmiRspTx_General* RspP);
    void ForwardPayload(PayloadFn Notify, const CmiMessageKey& Key, const CTriOda* PayloadP,
                        CCmiRspTx_General* RspP);
    void ForwardCanned(CannedFn Notify, const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP);

    ICmiClientEvent* m_CmiEventP;
};

} // namespace Tavrin::QuillmorDotNet
