// The messaging PDU set, declared once: CMI_PDUS gives each PDU's identifier, class name
// (CCmiPdu_<Name>), body, lifetime in seconds, the out-of-line data it takes when received, who
// sends it, the name logs and tools use, and the answers a request takes. From it come the
// classes below, the table CmiPdus() (receive rules, names) and CmiPduTypes (inbound dispatch).
#pragma once

#include "Interface/CmiRecords.h"
#include "Interface/IfPduSet.h"

#include <cstdint>

class CQmfPool;

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define CMI_PDUS(X)                                                                                \
    /* The server's requests: each is answered with a general response. Misc data: the key and */  \
    /* 16 bits of data; long and decoded messages and responses: the key, the payload as data */   \
    X(0x00, MiscDataMsg, Item<CmiMessageKey>::And<uint16_t>, 5, None, Server, "Misc Data Msg",     \
      (0x4080))                                                                                    \
    X(0x01, LongMsg, Item<CmiMessageKey>, 5, Segment, Server, "Long Msg", (0x4080))                \
    X(0x02, CanMsg, Item<CmiMessageKey>::And<CmiCannedMsgInfo>, 5, None, Server, "Can Msg",        \
      (0x4080))                                                                                    \
    X(0x03, MiscDataRsp, Item<CmiMessageKey>::And<uint16_t>, 5, None, Server, "Misc Data Rsp",     \
      (0x4080))                                                                                    \
    X(0x04, LongRsp, Item<CmiMessageKey>, 5, Segment, Server, "Long Rsp", (0x4080))                \
    X(0x05, CanRsp, Item<CmiMessageKey>::And<CmiCannedMsgInfo>, 5, None, Server, "Can Rsp",        \
      (0x4080))                                                                                    \
    /* the key and the delivery result code */                                                     \
    X(0x06, MsgDelivered, Item<CmiMessageKey>::And<uint32_t>, 5, None, Server, "Msg Delivered",    \
      (0x4080))                                                                                    \
    /* the key and a CmiMsgXStatus */                                                              \
    X(0x07, MsgStatus, Item<CmiMessageKey>::And<uint32_t>, 5, None, Server, "Msg Status",          \
      (0x4080))                                                                                    \
    X(0x08, MCR, Item<CmiMessageKey>::And<CmiMCRInfo>, 5, None, Server, "MCR", (0x4080))           \
    X(0x09, ServiceLevel, Item<CmiServiceLevel>, 5, None, Server, "Service Level", (0x4080))       \
    /* the group message's key and one member's response */                                        \
    X(0x0B, GroupRsp, Item<CmiMessageKey>::And<CmiGrpRspInfo>, 5, None, Server, "Group Rsp",       \
      (0x4080))                                                                                    \
    X(0x0C, DecodedLongMsg, Item<CmiMessageKey>, 5, Segment, Server, "Decoded Long Msg", (0x4080)) \
    X(0x0D, DecodedLongRsp, Item<CmiMessageKey>, 5, Segment, Server, "Decoded Long Rsp", (0x4080)) \
    /* PAddr; PAddr and the index of the data that changed */                                      \
    X(0x0E, AliasChanged, Item<uint32_t>, 5, None, Server, "Alias Changed", (0x4080))              \
    X(0x0F, DeviceDataChanged, Item<uint32_t>::And<uint32_t>, 5, None, Server,                     \
      "Device Data Changed", (0x4080))                                                             \
    X(0x10, ForwardMsg, Item<CmiMessageKey>::And<CmiFwdMsgInfo>, 5, None, Server,                  \
      "ForwardMsg Rsp", (0x4080))                                                                  \
    /* The client's requests. Messages to a device, a group, an IS address: the payload as data */ \
    X(0x40, ReqPMsg, Item<CmiMsgHead>, 60, Segment, Client, "QPMsg", (0x4084, 0x4080))             \
    X(0x41, ReqGMsg, Item<CmiMsgHead>, 60, Segment, Client, "QGMsg", (0x4084, 0x4080))             \
    X(0x46, ReqIMsg, Item<CmiMsgHead>, 60, Segment, Client, "QIMsg", (0x4084, 0x4080))             \
    /* PAddr */                                                                                    \
    X(0x47, ReqWru, OneValue, 10, None, Client, "WRU", (0x4082, 0x4080))                           \
    /* the SIF, zero-extended */                                                                   \
    X(0x48, ReqFullBind, OneValue, 10, None, Client, "FullBind", (0x4080))                         \
    X(0x49, ReqPartialBind, OneValue, 10, None, Client, "PartialBind", (0x4080))                   \
    X(0x4B, ReqDeviceAlias, OneValue, 10, None, Client, "GetDeviceAlias", (0x4081, 0x4080))        \
    /* 0 */                                                                                        \
    X(0x4C, ReqNewCookie, OneValue, 10, None, Client, "GetNewCookie", (0x4083, 0x4080))            \
    X(0x4D, ReqSetCookie, OneValue, 10, None, Client, "SetCookie", (0x4080))                       \
    X(0x4E, ReqSetAppID, OneValue, 10, None, Client, "SetCmiAppID", (0x4080))                      \
    /* 1 enable, 0 disable */                                                                      \
    X(0x4F, ReqEnableSL, OneValue, 10, None, Client, "EnableServiceLevel", (0x4080))               \
    X(0x50, ReqAliasInfo, Item<CmiAlias>, 60, None, Client, "GetAliasInfo", (0x4086, 0x4080))      \
    X(0x51, ReqSvrDecode, OneValue, 10, None, Client, "Server Decode", (0x4080))                   \
    /* the subscription mask */                                                                    \
    X(0x52, SubScribeDevChanges, OneValue, 10, None, Client, "Subscribe Dev Changes", (0x4080))    \
    /* The answers. General: the result code; cookie: the result code and the cookie */            \
    X(0x4080, RspGeneral, OneValue, 10, None, Both, "General", ())                                 \
    X(0x4081, RspDevAlias, Item<CmiAlias>, 5, None, Server, "DeviceAlias", ())                     \
    X(0x4082, RspLocation, Item<CmiLocation>, 5, None, Server, "Location", ())                     \
    X(0x4083, RspCookie, Item<uint32_t>::And<uint32_t>, 5, None, Server, "Cookie", ())             \
    X(0x4084, RspMsgKey, Item<CmiMessageKey>, 5, None, Server, "MessageKey", ())                   \
    /* the result code; data: the encoded CmiAliasData */                                          \
    X(0x4086, RspAliasInfo, Item<uint32_t>, 5, Segment, Server, "AliasInfo", ())

#define CMI_PDU_CLASS(...) QM_IF_PDU_CLASS(CCmiPdu_, __VA_ARGS__)
CMI_PDUS(CMI_PDU_CLASS)
#undef CMI_PDU_CLASS

#define CMI_PDU_TYPE(...) QM_IF_PDU_TYPE(CCmiPdu_, __VA_ARGS__)
using CmiPduTypes = TIfPduList<CMI_PDUS(CMI_PDU_TYPE) IfPduListEnd>;
#undef CMI_PDU_TYPE

// The table, with the general answer 0x4080. Its receive policy refuses identifiers without a
// class, logging "%N:%l: Invalid PduID" through ACE's log, and out-of-line data on a PDU that
// takes none, logging "%N:%l: Invalid incoming Cmi PDU: 0x%x"; the transport then ends the
// connection. Other refusals are logged as IfReportAllocError does.
const CIfPduSet& CmiPdus();

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), for a body of PduLen bytes: TrashPduP when the pool refuses;
// null for a low byte without a class ("%N:%l: Invalid PduID" logged) or a body length that is
// not the class's.
TQmfRef<CTriPdu> CmiNewPdu(uint32_t PduID, uint32_t PduLen, CTriPdu* TrashPduP, CQmfPool* PoolP);
