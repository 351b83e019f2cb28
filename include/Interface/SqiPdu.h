// The queue statistics PDU set, declared once: SQI_PDUS gives each PDU's identifier, class name
// (CSqiPdu_<Name>), body, lifetime in seconds, the out-of-line data it takes when received, who
// sends it, the name logs and tools use, and the answers a request takes. From it come the
// classes below, the table SqiPdus() (receive rules, names) and SqiPduTypes (inbound dispatch).
// Every row takes the out-of-line data that comes with it into a process buffer.
#pragma once

#include "Interface/IfPduSet.h"

#include <cstdint>

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define SQI_PDUS(X)                                                                                \
    /* the hour key of the first hour, the number of hours; answered with a page set */            \
    X(0x00, ReqQList, TwoValue, 10, ProcBuf, Client, "GetPageList", (0x4005))                      \
    X(0x01, ReqQSum, TwoValue, 10, ProcBuf, Client, "GetPageSum", (0x4005))                        \
    /* 1 = the first stored hour, 0 = the last */                                                  \
    X(0x02, ReqQEnd, OneValue, 10, ProcBuf, Client, "GetHour", (0x4006, 0x4005))                   \
    /* 0; answered with the file names as data (a CQmfStringList) */                               \
    X(0x03, ReqDir, OneValue, 10, ProcBuf, Client, "GetDir", (0x4005))                             \
    /* statistics file name, flag 0 */                                                             \
    X(0x04, ReqConnect, String, 10, ProcBuf, Client, "FileOpen", (0x4005))                         \
    /* result code; data: a page set or the file names */                                          \
    X(0x4005, RspGeneral, OneValue, 10, ProcBuf, Both, "General", ())                              \
    /* hour key */                                                                                 \
    X(0x4006, RspKey, OneValue, 10, ProcBuf, Server, "Key", ())

#define SQI_PDU_CLASS(...) QM_IF_PDU_CLASS(CSqiPdu_, __VA_ARGS__)
SQI_PDUS(SQI_PDU_CLASS)
#undef SQI_PDU_CLASS

#define SQI_PDU_TYPE(...) QM_IF_PDU_TYPE(CSqiPdu_, __VA_ARGS__)
using SqiPduTypes = TIfPduList<SQI_PDUS(SQI_PDU_TYPE) IfPduListEnd>;
#undef SQI_PDU_TYPE

// The table, with the general answer 0x4005. Its receive policy keeps identifiers without a
// class in a sink, so that the client can answer them; a PDU or its data dropped for lack of
// memory is logged "<- PDU discarded (Out Of Memory) (PduID=%08x)" at level 'w', the other
// refusals as IfReportAllocError does.
const CIfPduSet& SqiPdus();

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), into *PduP: 0, TriRc::BadPduId, TriRc::BadPduLength or
// QmfRc::MemAllocFail (*PduP empty on failure).
uint32_t SqiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP);
