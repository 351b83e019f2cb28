// The native client of the messaging interface: messages to devices, IS addresses and groups,
// device locations, aliases, SIF bindings, the session cookie and application id, service-level
// notifications and device-change subscriptions; and, from the server, the messages, responses,
// reports and changes that come back, each handed to a handler with the responder that answers
// it.
#pragma once

#include "Interface/CCmiRspRx.h"
#include "Interface/CCmiRspTx.h"
#include "Interface/CIfClient.h"
#include "Interface/CmiAliasData.h"
#include "Interface/CmiPdu.h"
#include "Interface/CmiRecords.h"
#include "Interface/CmiRequests.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/TriConfig.h"

#include <cstdint>

// Made with new and held through TQmfRef, like every endpoint. Synchronous requests return 0 or
// the failure code and write their outputs on success only (but see CmiAnswer for the cookie);
// they block the calling thread and are refused with Deadlock on the transport thread.
// Asynchronous requests return at once and end their receiver exactly once, on the transport
// thread (on the calling thread when the request PDU cannot be allocated, with MemAllocFail, or
// when the transport does not run). Both forms log the request's PDU as it is sent, with the
// text of its row.
//
// What the client decides where the interface leaves it open: a long or decoded message or
// response that comes without its payload reaches its handler with an empty payload; one whose
// payload was dropped for lack of memory is answered MemAllocFail without reaching it.
class CCmiClient : public CIfClient
{
public:
    static const TriConfig& _CmiConfig;

    // Without a pool the client makes a growing one named "Cmi Client", limited to MemAlloc
    // bytes (0: no limit). The loggers may be empty.
    CCmiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CCmiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CCmiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread. A request from the server is answered RemoteCongestion when the peer
    // exceeds its allowance, UnrecognizedPdu when no handler takes its identifier.
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // The server's requests, on the transport thread; none may block it. Each must be answered
    // once through its responder (null when the request came without one), now or later: keep
    // a reference to answer after returning. Every default answers TransactionNotSupported.
    // A payload is the request's out-of-line data, null when it came without.
    virtual void Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data,
                                    TQmfRef<CTriOda> PayloadP, CCmiRspTx_General* RspP);
    virtual void Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data,
                                    TQmfRef<CTriOda> PayloadP, CCmiRspTx_General* RspP);
    virtual void Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                CCmiRspTx_General* RspP);
    virtual void Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                CCmiRspTx_General* RspP);
    virtual void Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                       CCmiRspTx_General* RspP);
    virtual void Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                       CCmiRspTx_General* RspP);
    virtual void Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                               CCmiRspTx_General* RspP);
    virtual void Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                               CCmiRspTx_General* RspP);
    virtual void Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                                     CCmiRspTx_General* RspP);
    // StatusCode: a CmiMsgXStatus.
    virtual void Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                                   CCmiRspTx_General* RspP);
    virtual void Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                            CCmiRspTx_General* RspP);
    virtual void Notify_ServiceLevel(const CmiServiceLevel& Level, CCmiRspTx_General* RspP);
    virtual void Notify_GroupRsp(const CmiMessageKey& GroupKey, const CmiGrpRspInfo& Info,
                                 CCmiRspTx_General* RspP);
    virtual void Notify_ForwardMsg(const CmiMessageKey& Key, const CmiFwdMsgInfo& Info,
                                   CCmiRspTx_General* RspP);
    virtual void Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP);
    virtual void Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                              CCmiRspTx_General* RspP);

    // Every request of CmiRequests.h, in its synchronous and its asynchronous form.
    CMI_REQUESTS(CMI_DECLARE_REQUEST)

private:
    friend struct ::IfDispatchAccess;

    // The server's requests by class: each is logged and handed to its handler with its
    // responder (null when it came without one).
    void Handle(CCmiPdu_MiscDataMsg& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_MiscDataRsp& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_LongMsg& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_LongRsp& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_DecodedLongMsg& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_DecodedLongRsp& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_CanMsg& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_CanRsp& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_MsgDelivered& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_MsgStatus& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_MCR& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_ServiceLevel& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_GroupRsp& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_ForwardMsg& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_AliasChanged& Pdu, CCmiRspTx_General* RspP);
    void Handle(CCmiPdu_DeviceDataChanged& Pdu, CCmiRspTx_General* RspP);

    // The kinds that come as a message and as a response, logged as "<- Req(%u) <What> (...)".
    using PayloadHandler = void (CCmiClient::*)(const CmiMessageKey&, TQmfRef<CTriOda>,
                                                CCmiRspTx_General*);
    using MiscDataHandler = void (CCmiClient::*)(const CmiMessageKey&, uint16_t, TQmfRef<CTriOda>,
                                                 CCmiRspTx_General*);
    using CannedHandler = void (CCmiClient::*)(const CmiMessageKey&, const CmiCannedMsgInfo&,
                                               CCmiRspTx_General*);
    void HandlePayload(CTriPdu& Pdu, const CmiMessageKey& Key, const char* WhatP,
                       PayloadHandler Handler, CCmiRspTx_General* RspP);
    void HandleMiscData(CTriPdu& Pdu, const CmiMessageKey& Key, uint16_t Data, const char* WhatP,
                        MiscDataHandler Handler, CCmiRspTx_General* RspP);
    void HandleCanned(CTriPdu& Pdu, const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                      const char* WhatP, CannedHandler Handler, CCmiRspTx_General* RspP);

    // Each class with a Handle, for TIfDispatch: its responder named by its row, then Handle.
    template <typename PduT>
    auto Receive(PduT& Pdu, CTriRspTx* RspP) -> decltype(Handle(Pdu, nullptr));
    // Into *ResponderP, the responder that answers the request under NameP; nothing when the
    // request came without one. False, logged, when no memory is left for it: the request then
    // goes unanswered and is not handled.
    bool Responder(CTriPdu& Pdu, CTriRspTx* RspP, const char* NameP,
                   TQmfRef<CCmiRspTx_General>* ResponderP);

    // The synchronous transaction of a request (null: its PDU could not be made) and the
    // reading of its answer, one form per output kind.
    uint32_t GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP);
    template <typename T> uint32_t GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP, T* OutP);
    uint32_t GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP, TQmfRef<CmiAliasData>* DataP);
    // The request PDU with its out-of-line data attached (when given).
    static TQmfRef<CTriPdu> WithData(TQmfRef<CTriPdu> PduP, TQmfRef<CTriOda> DataP);
};
