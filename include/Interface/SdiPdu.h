// The status display PDU set, declared once: SDI_PDUS gives each PDU's identifier, class name
// (CSdiPdu_<Name>), body, lifetime in seconds, the out-of-line data it takes when received, who
// sends it, the name logs and tools use, and the answers a request takes. From it come the
// classes below, the table SdiPdus() (receive rules, names) and SdiPduTypes (inbound dispatch).
// Every row takes the out-of-line data that comes with it into a segment. Strings are page or
// file names with flag 0.
#pragma once

#include "Interface/IfPduSet.h"

#include <cstdint>

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define SDI_PDUS(X)                                                                                \
    X(0x00, ReqPageSubscribe, String, 5, Segment, Client, "PageSubscribe", (0x400C, 0x400B))       \
    /* page number */                                                                              \
    X(0x01, ReqPageUnsubscribe, OneValue, 5, Segment, Client, "PageUnsubscribe", (0x400B))         \
    /* the server's: the page number of a page it closed */                                        \
    X(0x02, ReqPageClose, OneValue, 5, Segment, Server, "PageClose", ())                           \
    /* a value the client does not read; data: an update list */                                   \
    X(0x8003, ReqPageUpdate, OneValue, 0, Segment, Server, "PageUpdate", ())                       \
    X(0x04, ReqFileSubscribe, String, 5, Segment, Client, "FileSubscribe", (0x400C, 0x400B))       \
    /* file number */                                                                              \
    X(0x05, ReqFileUnsubscribe, OneValue, 5, Segment, Client, "FileUnsubscribe", (0x400B))         \
    /* a value the client does not read; data: a log message list */                               \
    X(0x8006, ReqFileUpdate, OneValue, 0, Segment, Server, "FileUpdate", ())                       \
    /* the server's: the file number of a file it closed */                                        \
    X(0x07, ReqFileClose, OneValue, 5, Segment, Server, "FileClose", ())                           \
    /* 1 = send updates by UDP, 0 = do not; not answered */                                        \
    X(0x08, ReqUseUdp, OneValue, 5, Segment, Client, "UseUdp", ())                                 \
    /* 0; answered with the names as data (a CQmfStringList) */                                    \
    X(0x09, ReqPageDir, OneValue, 5, Segment, Client, "PageDir", (0x400B))                         \
    X(0x0A, ReqFileDir, OneValue, 5, Segment, Client, "FileDir", (0x400B))                         \
    /* result code; data: a directory's names */                                                   \
    X(0x400B, RspGeneral, OneValue, 5, Segment, Both, "General", ())                               \
    /* a value the client does not read, then the page or file number */                           \
    X(0x400C, RspObjNum, TwoValue, 5, Segment, Server, "ObjNum", ())

#define SDI_PDU_CLASS(...) QM_IF_PDU_CLASS(CSdiPdu_, __VA_ARGS__)
SDI_PDUS(SDI_PDU_CLASS)
#undef SDI_PDU_CLASS

#define SDI_PDU_TYPE(...) QM_IF_PDU_TYPE(CSdiPdu_, __VA_ARGS__)
using SdiPduTypes = TIfPduList<SDI_PDUS(SDI_PDU_TYPE) IfPduListEnd>;
#undef SDI_PDU_TYPE

// The table, with the general answer 0x400B. Its receive policy reads an identifier without a
// class into the trash PDU, which drops it, reporting nothing; the other refusals are logged as
// IfReportAllocError does.
const CIfPduSet& SdiPdus();

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), into *PduP. Returns 0; TriRc::BadPduId for a low byte
// without a class (the client's factory reads such a PDU into the trash); TriRc::BadPduLength
// when PduLen is not the class's body length; QmfRc::MemAllocFail when the pool refuses. *PduP
// is empty on failure.
uint32_t SdiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP);

// The status display client's start-up check of the libraries beneath it, as
// IfLibVersionCheckCascade.
void SdiLibVersionCheckCascade();
