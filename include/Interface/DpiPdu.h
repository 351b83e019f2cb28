// The provisioning PDU set, declared once: DPI_PDUS gives each PDU class (CDpiPdu_<Name>) with
// its body, lifetime in seconds, the out-of-line data it takes when received, who sends it, the
// name logs and tools use, and the answers a request takes. A request class serves several
// operations (ID IfPerOperation): each operation of DPI_REQUESTS (DpiRequests.h) gives it an
// identifier, and names its transaction unless the class's row does. From both come the classes
// below and the table DpiPdus(), with a row per operation and one for the answer.
#pragma once

#include "Interface/IfPduSet.h"

#include <cstdint>

class CQmfPool;

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define DPI_PDUS(X)                                                                                \
    /* the object id or parameter, 0 when the operation has none */                                \
    X(IfPerOperation, ReqGet, OneValue, 20, None, Client, nullptr, (0x4000))                       \
    /* 0; data (required): the collection to store, or to add */                                   \
    X(IfPerOperation, ReqPut, OneValue, 20, NeedSegment, Client, nullptr, (0x4000))                \
    X(IfPerOperation, ReqAdd, OneValue, 20, NeedSegment, Client, nullptr, (0x4000))                \
    /* the object id; two keys */                                                                  \
    X(IfPerOperation, ReqDel, OneValue, 5, None, Client, nullptr, (0x4000))                        \
    X(IfPerOperation, ReqDel2PK, TwoValue, 5, None, Client, nullptr, (0x4000))                     \
    /* two keys, for a server's reads: no operation of this client sends it */                     \
    X(IfPerOperation, ReqGet2PK, TwoValue, 0, None, Client, nullptr, (0x4000))                     \
    /* the object id or 0; one value */                                                            \
    X(IfPerOperation, ReqReset, OneValue, 5, None, Client, nullptr, (0x4000))                      \
    X(IfPerOperation, ReqReset1Val, OneValue, 5, None, Client, nullptr, (0x4000))                  \
    /* 0: every device */                                                                          \
    X(IfPerOperation, ReqGetDevices, OneValue, 20, None, Client, nullptr, (0x4000))                \
    /* a text: the alias, a last name, a serial number, a group's name; the lookups of a */        \
    /* device by last name and serial number and of a group by name run under the system's */      \
    /* own transaction names */                                                                    \
    X(IfPerOperation, ReqGetAlias, String, 5, None, Client, nullptr, (0x4000))                     \
    X(IfPerOperation, ReqDelAlias, String, 5, None, Client, nullptr, (0x4000))                     \
    X(IfPerOperation, ReqGetDeviceFromLName, String, 5, None, Client, "GetDevcie", (0x4000))       \
    X(IfPerOperation, ReqGetDeviceFromSerial, String, 5, None, Client, "GetDevice", (0x4000))      \
    X(IfPerOperation, ReqGetGroupFromName, String, 5, None, Client, "GetGroup", (0x4000))          \
    /* the result code, or a count; data: the collection a read returns */                         \
    X(0x4000, RspGeneral, OneValue, 5, Segment, Both, "General", ())

#define DPI_PDU_CLASS(...) QM_IF_PDU_OWN_CLASS(CDpiPdu_, __VA_ARGS__)
DPI_PDUS(DPI_PDU_CLASS)
#undef DPI_PDU_CLASS

// The table, with the general answer 0x4000. Identifiers without a row are refused (the
// transport then ends the connection); every refusal is logged as IfReportAllocError does.
const CIfPduSet& DpiPdus();

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), for a body of PduLen bytes: TrashPduP when the pool refuses;
// null for a low byte without a class or a body length that is not the class's.
TQmfRef<CTriPdu> DpiNewPdu(uint32_t PduID, uint32_t PduLen, CTriPdu* TrashPduP, CQmfPool* PoolP);
