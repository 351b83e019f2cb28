// The system status PDU set, declared once: SSI_PDUS gives each PDU's identifier, class name
// (CSsiPdu_<Name>), body, lifetime in seconds, the out-of-line data it takes when received,
// who sends it, the name logs and tools use, and the answers a request takes. From it come the
// classes below, the table SsiPdus() (factory rules, names) and SsiPduTypes (inbound dispatch).
// Strings are file names with flag 0, except FilGet, whose flag is 1 to lock the file.
#pragma once

#include "Interface/IfPduSet.h"
#include "Interface/SsiAlarmKey.h"

#include <cstdint>

// X(ID, Name, Body, Lifetime, Data, From, "name", (answers))
#define SSI_PDUS(X)                                                                                \
    X(0x00, Req_FilGet, String, 10, None, Client, "SysFile_Get", (0x4083, 0x4082))                 \
    /* 1 = release the lock; data: the file image */                                               \
    X(0x01, Req_FilPut, OneValue, 10, ProcBuf, Client, "SysFile_Put", (0x4082))                    \
    X(0x02, Req_FilLok, String, 10, None, Client, "SysFile_Lok", (0x4082))                         \
    X(0x03, Req_FilRel, String, 10, None, Client, "SysFile_Rel", (0x4082))                         \
    X(0x04, Req_FilDel, String, 10, None, Client, "SysFile_Del", (0x4082))                         \
    X(0x05, Req_FilUid, String, 10, None, Client, "SysFile_Uid", (0x4084, 0x4082))                 \
    /* 1 = start watching, 0 = stop, for these three */                                            \
    X(0x06, Req_FilMon, OneValue, 10, None, Client, "SysFile_Monitor", (0x4082))                   \
    X(0x07, Req_ModMon, OneValue, 10, None, Client, "Module_Monitor", (0x4082))                    \
    X(0x08, Req_AlmClr, Item<SsiAlarmKey>, 10, None, Client, "Alarm_Clr", (0x4082))                \
    X(0x09, Req_AlmMon, OneValue, 10, None, Client, "Alarm_Monitor", (0x4082))                     \
    X(0x0A, Req_AlmGet, OneValue, 10, None, Client, "Alarm_Get", (0x4082))                         \
    /* data: the challenge */                                                                      \
    X(0x0B, Req_Challenge, OneValue, 10, Segment, Both, "Challenge", (0x4080, 0x4082))             \
    /* key number; data: plain or enciphered data */                                               \
    X(0x0C, Req_Encrypt, OneValue, 10, Segment, Client, "Encrypt", (0x4082))                       \
    X(0x0D, Req_Decrypt, OneValue, 120, Segment, Client, "Decrypt", (0x4082))                      \
    /* error code, language identifier */                                                          \
    X(0x0E, Req_ErrMsg, TwoValue, 120, None, Client, "ErrorText", (0x4082))                        \
    /* path or URL, module mask */                                                                 \
    X(0x11, Req_SystemBackup, LongStringAndValue, 300, None, Client, "SystemBackup", (0x4082))     \
    X(0x12, Req_SystemRestore, LongStringAndValue, 300, None, Client, "SystemRestore", (0x4082))   \
    X(0x13, Req_GetCompIndex, OneValue, 10, None, Client, "GetCompIndex", (0x4086, 0x4082))        \
    /* level of the test alarm */                                                                  \
    X(0x14, Req_AlmTest, OneValue, 10, None, Client, "Alarm_Test", (0x4082))                       \
    /* old and new password */                                                                     \
    X(0x15, Req_ChangePW, TwoString, 10, None, Client, "ChangePW", (0x4082))                       \
    X(0x16, Req_GetCompatibilityNumber, OneValue, 10, None, Client, "GetCompatibilityNumber",      \
      (0x4087, 0x4082))                                                                            \
    X(0x20, Req_VerifyUserGroup, OneValue, 10, None, Client, "VerifyUserGroup", (0x4089, 0x4082))  \
    X(0x21, Req_Failback, OneValue, 10, None, Client, "Failback", (0x4082))                        \
    X(0x22, Req_SystemPause, OneValue, 10, None, Client, "SystemPause", (0x4082))                  \
    X(0x23, Req_SystemResume, OneValue, 10, None, Client, "SystemResume", (0x4082))                \
    /* shutdown mode */                                                                            \
    X(0x24, Req_SystemShutdown, OneValue, 10, None, Client, "SystemShutdown", (0x4082))            \
    X(0x25, Req_GpsFactoryReset, OneValue, 10, None, Client, "GpsFactoryReset", (0x4082))          \
    X(0x26, Req_ForceTransfer, OneValue, 10, None, Client, "ForceTransfer", (0x4082))              \
    /* the server's request for a module backup: no class, received into the sink */               \
    X(0x43, Req_ModuleBackup, Sink, 0, None, Server, "ModuleBackup", (0x4082))                     \
    /* 0; data (required): the answer to a challenge */                                            \
    X(0x4080, Rsp_Challenge, OneValue, 10, NeedSegment, Both, "ChallengeAnswer", ())               \
    /* result code; data optional */                                                               \
    X(0x4082, Rsp_General, OneValue, 10, Segment, Both, "General", ())                             \
    /* result code; data (required): the file image */                                             \
    X(0x4083, Rsp_File, OneValue, 0, NeedProcBuf, Server, "File", ())                              \
    X(0x4084, Rsp_Uid, OneValue, 10, None, Server, "Uid", ())                                      \
    X(0x4086, Rsp_CompIndex, Item<uint32_t>, 10, None, Server, "CompIndex", ())                    \
    X(0x4087, Rsp_CompatibilityNumber, Item<uint32_t>, 10, None, Server, "CompatibilityNumber",    \
      ())                                                                                          \
    X(0x4089, Rsp_UserGroup, Item<uint32_t>, 10, None, Server, "UserGroup", ())                    \
    /* file name, flag: SsiSysFileAction, value: data version */                                   \
    X(0x8040, Evt_FilEvent, StringAndValue, 0, None, Server, "FileEvent", ())                      \
    /* module key, SsiModuleState */                                                               \
    X(0x8041, Evt_ModEvent, TwoValue, 0, None, Server, "ModuleEvent", ())                          \
    /* 0; data (required): an alarm summary */                                                     \
    X(0x8042, Evt_NewAlm, OneValue, 0, NeedSegment, Server, "AlarmEvent", ())

#define SSI_PDU_CLASS(...) QM_IF_PDU_CLASS(CSsiPdu_, __VA_ARGS__)
SSI_PDUS(SSI_PDU_CLASS)
#undef SSI_PDU_CLASS

#define SSI_PDU_TYPE(...) QM_IF_PDU_TYPE(CSsiPdu_, __VA_ARGS__)
using SsiPduTypes = TIfPduList<SSI_PDUS(SSI_PDU_TYPE) IfPduListEnd>;
#undef SSI_PDU_TYPE

constexpr uint32_t SsiPduID_Req_ModuleBackup = CSsiPdu_Req_ModuleBackup::ID;

// The receive form of an identifier the set does not know.
using CSsiPdu_Unrecognized = CIfSinkPdu;

// The table, with the general answer 0x4082.
const CIfPduSet& SsiPdus();

// The receive form of the class for PduID, selected by its low 8 bits, from PoolP (the
// pool-less allocation when null), into *PduP. Returns 0; TriRc::BadPduId for a low byte
// without a class (0x43 included); TriRc::BadPduLength when PduLen is not the class's body
// length; QmfRc::MemAllocFail when the pool refuses. *PduP is empty on failure.
uint32_t SsiNewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP);
