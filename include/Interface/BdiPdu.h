// The billing data PDU set, declared once: BDI_PDUS gives each PDU's identifier, class name
// (CBdiPdu_<Name>), body, lifetime in seconds, the out-of-line data it takes when received, who
// sends it, the name logs and tools use, and the answers a request takes. From it come the
// classes below, the table BdiPdus() (receive rules, names) and BdiPduTypes (inbound dispatch).
#pragma once

#include "Interface/IfPduSet.h"

#include <cstdint>

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define BDI_PDUS(X)                                                                                \
    /* the maximum number of records */                                                            \
    X(0x00, ReqGetRecordSet, OneValue, 10, None, Client, "GetNext", (0x4001, 0x4002))              \
    /* result code; data: the record set (CBdiRecordSet.h) */                                      \
    X(0x4001, RspGetRecordSet, OneValue, 0, Segment, Server, "RecordSet", ())                      \
    /* result code */                                                                              \
    X(0x4002, RspGeneral, OneValue, 0, None, Both, "General", ())

#define BDI_PDU_CLASS(...) QM_IF_PDU_CLASS(CBdiPdu_, __VA_ARGS__)
BDI_PDUS(BDI_PDU_CLASS)
#undef BDI_PDU_CLASS

#define BDI_PDU_TYPE(...) QM_IF_PDU_TYPE(CBdiPdu_, __VA_ARGS__)
using BdiPduTypes = TIfPduList<BDI_PDUS(BDI_PDU_TYPE) IfPduListEnd>;
#undef BDI_PDU_TYPE

// The table, with the general answer 0x4002. Its receive policy refuses identifiers without a
// class (the connection ends). A PDU that cannot be made is logged at level 'e' as "<- PDU
// allocation failure (PduID=%u, PduLen=%u, OdaLen=%u, Error=%08x)"; data on a PDU that takes
// none as "Unexpected ODA (PduID=%04x)", data that cannot be held as IfReportAllocError does.
const CIfPduSet& BdiPdus();
