// The messaging requests, declared once. Each row gives the operation (the member of
// CCmiClient), its answer kind, its request PDU (CCmiPdu_<Pdu>, whose table row names the
// transaction), its parameters (a count and the list), the PDU's fields made of them, the
// out-of-line data it carries (nullptr: none), and the text its PDU is logged with when sent
// (the format and its values). CCmiClient declares and defines both forms of every row from it.
//
// Answer kinds, with the output of the synchronous form (see CmiAnswer for what each reads)
// and the receiver of the asynchronous form (CCmiRspRx_<Kind>):
//   General    none;
//   Cookie     uint32_t* OutP: the new cookie;
//   Location   CmiLocation* OutP;
//   DevAlias   CmiAlias* OutP: the device's alias;
//   AliasInfo  TQmfRef<CmiAliasData>* OutP: the alias data, decoded (the receiver's is not);
//   MsgKey     CmiMessageKey* OutP: the key the server gave the message.
#pragma once

#include "Interface/IfRequests.h"
#include "ZerER/CTriOda.h"

// The length of a message's payload, for its log text.
inline int CmiPayloadLen(const CTriOda* PayloadP)
{
    return PayloadP ? int(PayloadP->Used()) : 0;
}

// X(Operation, Kind, Pdu, N, (parameters), (PDU fields), Data, (log text))
#define CMI_REQUESTS(X)                                                                            \
    /* SIFs (service interface numbers) to bind, or to have the server decode */                   \
    X(FullBind, General, ReqFullBind, 1, (uint16_t Sif), (uint32_t(Sif)), nullptr,                 \
      ("Full Bind (%04X)", unsigned(Sif)))                                                         \
    X(PartialBind, General, ReqPartialBind, 1, (uint16_t Sif), (uint32_t(Sif)), nullptr,           \
      ("Partial Bind (%04X)", unsigned(Sif)))                                                      \
    X(ServerDecode, General, ReqSvrDecode, 1, (uint16_t Sif), (uint32_t(Sif)), nullptr,            \
      ("Server Decode (%04X)", unsigned(Sif)))                                                     \
    /* the session cookie, to resume a session under; a new one */                                 \
    X(SetCookie, General, ReqSetCookie, 1, (uint32_t Cookie), (Cookie), nullptr,                   \
      ("Set Cookie (%08X)", Cookie))                                                               \
    X(GetNewCookie, Cookie, ReqNewCookie, 0, (), (0u), nullptr, ("Get New Cookie"))                \
    X(SetCmiAppID, General, ReqSetAppID, 1, (uint32_t AppID), (AppID), nullptr,                    \
      ("Set CmiAppId (%08X)", AppID))                                                              \
    /* whether the server sends service-level changes */                                           \
    X(EnableServiceLevel, General, ReqEnableSL, 1, (bool Enable), (uint32_t(Enable)), nullptr,     \
      ("Set Enable SL (%s)", Enable ? "true" : "false"))                                           \
    /* which device changes the server reports (alias, device data) */                             \
    X(SubscribeDevChanges, General, SubScribeDevChanges, 1, (uint32_t Mask), (Mask), nullptr,      \
      ("Subscribe Dev Changes (Mask = 0x%08X)", Mask))                                             \
    /* where the device of primary address PAddr is */                                             \
    X(WRU, Location, ReqWru, 1, (uint32_t PAddr), (PAddr), nullptr, ("WRU (%d)", int(PAddr)))      \
    X(GetDeviceAlias, DevAlias, ReqDeviceAlias, 1, (uint32_t PAddr), (PAddr), nullptr,             \
      ("Get Device Alias (%d)", int(PAddr)))                                                       \
    X(GetAliasInfo, AliasInfo, ReqAliasInfo, 1, (const CmiAlias& Alias), (Alias), nullptr,         \
      ("Get Alias Info (%.64s)", Alias.Text))                                                      \
    /* a message to a device, an IS address, a group: the head (CmiMsgHead::Make) and the */       \
    /* payload, attached as the request's data (null: none) */                                     \
    X(QPMsg, MsgKey, ReqPMsg, 2, (const CmiMsgHead& Head, TQmfRef<CTriOda> PayloadP), (Head),      \
      PayloadP, ("Inbound Long Msg (%d, Size=%d)", int(Head.PAddr), CmiPayloadLen(PayloadP)))      \
    X(QIMsg, MsgKey, ReqIMsg, 2, (const CmiMsgHead& Head, TQmfRef<CTriOda> PayloadP), (Head),      \
      PayloadP, ("Inbound IS Msg (%d, Size=%d)", int(Head.PAddr), CmiPayloadLen(PayloadP)))        \
    X(QGMsg, MsgKey, ReqGMsg, 2, (const CmiMsgHead& Head, TQmfRef<CTriOda> PayloadP), (Head),      \
      PayloadP, ("Inbound Group Msg (%d, Size=%d)", int(Head.PAddr), CmiPayloadLen(PayloadP)))

// The synchronous form's parameters: the row's, then the output of its kind.
#define CMI_SYNC_PARAMS_General(N, P) QM_IF_PARAMS(N, P)
#define CMI_SYNC_PARAMS_Cookie(N, P) QM_IF_PARAMS_THEN(N, P) uint32_t* OutP
#define CMI_SYNC_PARAMS_Location(N, P) QM_IF_PARAMS_THEN(N, P) CmiLocation* OutP
#define CMI_SYNC_PARAMS_DevAlias(N, P) QM_IF_PARAMS_THEN(N, P) CmiAlias* OutP
#define CMI_SYNC_PARAMS_AliasInfo(N, P) QM_IF_PARAMS_THEN(N, P) TQmfRef<CmiAliasData>* OutP
#define CMI_SYNC_PARAMS_MsgKey(N, P) QM_IF_PARAMS_THEN(N, P) CmiMessageKey* OutP

// The declarations of a row in CCmiClient.
#define CMI_DECLARE_REQUEST(Op, Kind, Pdu, N, P, F, Data, Log)                                     \
    uint32_t Op(CMI_SYNC_PARAMS_##Kind(N, P));                                                     \
    void Op(QM_IF_PARAMS_THEN(N, P) CCmiRspRx_##Kind* RspP);
