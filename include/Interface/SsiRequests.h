// The system status requests, declared once. Each row gives the operation (the member of
// CSsiClient), its answer kind, the receiver of its asynchronous form, its request PDU
// (CSsiPdu_<Pdu>, whose table row names the transaction), its parameters (a count and the list),
// the PDU's fields made of them, and its log lines (IfLog). CSsiClient declares and defines both
// forms of every row from it; a request without a synchronous form has the kind Async.
//
// Answer kinds, with the outputs of the synchronous form (written on success only):
//   Result  none: the general answer's result;
//   Value   uint32_t* ValueP: the value of a value answer;
//   File    TQmfRef<CQmfCfgFile>* FileP: the system file, decoded;
//   Alarms  TQmfRef<CSsiAlarmSummary>* SummaryP: the alarm summary, decoded;
//   Text    char* BufP, size_t Len: the error text; returns true when it came (SsiAnswerErrorText).
#pragma once

#include "Interface/IfRequests.h"

// X(Operation, Kind, Receiver, Pdu, N, (parameters), (PDU fields), Log)
#define SSI_REQUESTS(X)                                                                            \
    X(SysFile_Get, File, CSsiRspRx_GetFile, Req_FilGet, 2, (const char* NameP, bool Lock),         \
      (NameP, uint8_t(Lock ? 1 : 0)), Quiet)                                                       \
    /* ImageP is an encoded file image (the synchronous form takes the file itself) */             \
    X(SysFile_Put, Async, CSsiRspRx_General, Req_FilPut, 2,                                        \
      (TQmfRef<CTriOda> ImageP, bool Unlock), (uint32_t(Unlock), ImageP), Quiet)                   \
    X(SysFile_Lok, Result, CSsiRspRx_General, Req_FilLok, 1, (const char* NameP),                  \
      (NameP, uint8_t(0)), Quiet)                                                                  \
    X(SysFile_Rel, Result, CSsiRspRx_General, Req_FilRel, 1, (const char* NameP),                  \
      (NameP, uint8_t(0)), Quiet)                                                                  \
    X(SysFile_Del, Result, CSsiRspRx_General, Req_FilDel, 1, (const char* NameP),                  \
      (NameP, uint8_t(0)), Quiet)                                                                  \
    X(SysFile_Uid, Value, CSsiRspRx_Uid, Req_FilUid, 1, (const char* NameP), (NameP, uint8_t(0)),  \
      Named("Uid"))                                                                                \
    /* Monitoring: the server sends the matching events while watching. */                         \
    X(SysFile_Monitor, Result, CSsiRspRx_General, Req_FilMon, 1, (bool Watch), (uint32_t(Watch)),  \
      Noted)                                                                                       \
    X(Module_Monitor, Result, CSsiRspRx_General, Req_ModMon, 1, (bool Watch), (uint32_t(Watch)),   \
      Quiet)                                                                                       \
    X(Alarm_Monitor, Result, CSsiRspRx_General, Req_AlmMon, 1, (bool Watch), (uint32_t(Watch)),    \
      Quiet)                                                                                       \
    X(Alarm_Clr, Result, CSsiRspRx_General, Req_AlmClr, 1, (const SsiAlarmKey& Key), (Key), Quiet) \
    X(Alarm_Get, Alarms, CSsiRspRx_GetAlarm, Req_AlmGet, 0, (), (0u), Quiet)                       \
    X(Alarm_Test, Result, CSsiRspRx_General, Req_AlmTest, 1, (uint8_t Level), (uint32_t(Level)),   \
      Quiet)                                                                                       \
    X(GetCompIndex, Value, CSsiRspRx_GetCompIndex, Req_GetCompIndex, 0, (), (0u), Valued("Index")) \
    X(GetCompatibilityNumber, Value, CSsiRspRx_GetCompatibilityNumber, Req_GetCompatibilityNumber, \
      0, (), (0u), Valued("CompatibilityNumber"))                                                  \
    X(VerifyUserGroup, Value, CSsiRspRx_VerifyUserGroup, Req_VerifyUserGroup, 0, (), (0u), Noted)  \
    X(ChangePW, Result, CSsiRspRx_General, Req_ChangePW, 2,                                        \
      (const char* OldPwP, const char* NewPwP), (OldPwP, NewPwP), Quiet)                           \
    /* The text of an error code in a language (cut to Len - 1 characters); on failure             \
       "Unable to retrieve error text." */                                                         \
    X(ErrorText, Text, CSsiRspRx_Message, Req_ErrMsg, 2,                                           \
      (uint32_t ErrorCode, uint32_t LanguageID), (ErrorCode, LanguageID), Quiet)                   \
    X(SystemPause, Result, CSsiRspRx_General, Req_SystemPause, 0, (), (0u), Control)               \
    X(SystemResume, Result, CSsiRspRx_General, Req_SystemResume, 0, (), (0u), Control)             \
    X(SystemShutdown, Result, CSsiRspRx_General, Req_SystemShutdown, 1, (SsiShutdownMode Mode),    \
      (uint32_t(Mode)), Control)                                                                   \
    X(Failback, Result, CSsiRspRx_General, Req_Failback, 0, (), (0u), Control)                     \
    X(ForceTransfer, Result, CSsiRspRx_General, Req_ForceTransfer, 0, (), (0u), Control)           \
    X(GpsFactoryReset, Result, CSsiRspRx_General, Req_GpsFactoryReset, 0, (), (0u), Control)       \
    X(Challenge, Async, CSsiRspRx_Challenge, Req_Challenge, 1, (TQmfRef<CTriOda> DataP),           \
      (0u, DataP), Quiet)                                                                          \
    X(Encrypt, Async, CSsiRspRx_Crypt, Req_Encrypt, 2, (uint8_t KeyNum, TQmfRef<CTriOda> DataP),   \
      (uint32_t(KeyNum), DataP), Quiet)                                                            \
    X(Decrypt, Async, CSsiRspRx_Crypt, Req_Decrypt, 2, (uint8_t KeyNum, TQmfRef<CTriOda> DataP),   \
      (uint32_t(KeyNum), DataP), Quiet)                                                            \
    /* PathP is a path or URL; ModuleMask selects the modules */                                   \
    X(SystemBackup, Async, CSsiRspRx_General, Req_SystemBackup, 2,                                 \
      (const char* PathP, uint32_t ModuleMask), (PathP, ModuleMask), Quiet)                        \
    X(SystemRestore, Async, CSsiRspRx_General, Req_SystemRestore, 2,                               \
      (const char* PathP, uint32_t ModuleMask), (PathP, ModuleMask), Quiet)

// The declarations of a row in CSsiClient.
#define SSI_SYNC_DECL_Result(Op, N, P) uint32_t Op(QM_IF_PARAMS(N, P));
#define SSI_SYNC_DECL_Value(Op, N, P) uint32_t Op(QM_IF_PARAMS_THEN(N, P) uint32_t* ValueP);
#define SSI_SYNC_DECL_File(Op, N, P)                                                               \
    uint32_t Op(QM_IF_PARAMS_THEN(N, P) TQmfRef<CQmfCfgFile>* FileP);
#define SSI_SYNC_DECL_Alarms(Op, N, P)                                                             \
    uint32_t Op(QM_IF_PARAMS_THEN(N, P) TQmfRef<CSsiAlarmSummary>* SummaryP);
#define SSI_SYNC_DECL_Text(Op, N, P) bool Op(QM_IF_PARAMS_THEN(N, P) char* BufP, size_t Len);
#define SSI_SYNC_DECL_Async(Op, N, P)
#define SSI_DECLARE_REQUEST(Op, Kind, Rx, Pdu, N, P, F, Log)                                       \
    SSI_SYNC_DECL_##Kind(Op, N, P) void Op(QM_IF_PARAMS_THEN(N, P) Rx* RspP);
