// The system status requests, each in its synchronous and asynchronous form.
#include "Interface/CSsiClient.h"

#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/QmfResultCodes.h"

uint32_t CSsiClient::Xact(TQmfRef<CTriPdu> PduP, const char* NameP, TQmfRef<CTriPdu>* RspPP)
{
    if (!PduP) return QmfRc::MemAllocFail;
    uint32_t Result = QmfRc::UnexpectedError;
    *RspPP = XactReq(PduP, &Result, NameP);
    return Result;
}

uint32_t CSsiClient::XactResult(TQmfRef<CTriPdu> PduP, const char* NameP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t Result = Xact(PduP, NameP, &RspP);
    return SsiAnswerResult(Result, RspP);
}

uint32_t CSsiClient::XactControl(TQmfRef<CTriPdu> PduP, const char* NameP)
{
    LogEvent('i', "-> Req %s ", NameP);
    const uint32_t Result = XactResult(PduP, NameP);
    LogEvent('i', "<- Rsp %s (%08X)", NameP, Result);
    return Result;
}

void CSsiClient::Post(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    if (!PduP) {
        RspP->ProcResult(CTriPdu::NoSerN, QmfRc::MemAllocFail);
        return;
    }
    PostReq(PduP, RspP);
}

uint32_t CSsiClient::SysFile_Get(const char* NameP, bool Lock, TQmfRef<CQmfCfgFile>* FileP)
{
    *FileP = nullptr;
    TQmfRef<CTriPdu> RspP;
    uint32_t Result =
        Xact(NewOut<CSsiPdu_Req_FilGet>(NameP, uint8_t(Lock ? 1 : 0)), "SysFile_Get", &RspP);
    TQmfRef<CQmfProcBuf> ImageP;
    Result = SsiAnswerFile(Result, RspP, &ImageP);
    if (Result) return Result;
    return SsiDecodeSysFile(ImageP, FileP);
}

void CSsiClient::SysFile_Get(const char* NameP, bool Lock, CSsiRspRx_GetFile* RspP)
{
    Post(NewOut<CSsiPdu_Req_FilGet>(NameP, uint8_t(Lock ? 1 : 0)), RspP);
}

uint32_t CSsiClient::SysFile_Put(CQmfCfgFile* FileP, bool Unlock)
{
    TQmfRef<CTriOda> ImageP;
    if (const uint32_t Result = SsiEncodeSysFile(FileP, &ImageP)) return Result;
    return XactResult(NewOut<CSsiPdu_Req_FilPut>(uint32_t(Unlock), ImageP), "SysFile_Put");
}

void CSsiClient::SysFile_Put(TQmfRef<CTriOda> ImageP, bool Unlock, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_FilPut>(uint32_t(Unlock), ImageP), RspP);
}

void CSsiClient::SysFile_Put(TQmfRef<CQmfProcBuf> ImageP, bool Unlock, CSsiRspRx_General* RspP)
{
    TQmfRef<CTriOda> DataP;
    if (ImageP) {
        try {
            DataP = new (PoolP().Get()) CQmfProcBufOda(ImageP);
        } catch (const std::bad_alloc&) {
            RspP->ProcResult(CTriPdu::NoSerN, QmfRc::MemAllocFail);
            return;
        }
    }
    SysFile_Put(DataP, Unlock, RspP);
}

uint32_t CSsiClient::SysFile_Lok(const char* NameP)
{
    return XactResult(NewOut<CSsiPdu_Req_FilLok>(NameP, uint8_t(0)), "SysFile_Lok");
}

void CSsiClient::SysFile_Lok(const char* NameP, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_FilLok>(NameP, uint8_t(0)), RspP);
}

uint32_t CSsiClient::SysFile_Rel(const char* NameP)
{
    return XactResult(NewOut<CSsiPdu_Req_FilRel>(NameP, uint8_t(0)), "SysFile_Rel");
}

void CSsiClient::SysFile_Rel(const char* NameP, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_FilRel>(NameP, uint8_t(0)), RspP);
}

uint32_t CSsiClient::SysFile_Del(const char* NameP)
{
    return XactResult(NewOut<CSsiPdu_Req_FilDel>(NameP, uint8_t(0)), "SysFile_Del");
}

void CSsiClient::SysFile_Del(const char* NameP, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_FilDel>(NameP, uint8_t(0)), RspP);
}

uint32_t CSsiClient::SysFile_Uid(const char* NameP, uint32_t* UidP)
{
    LogEvent('i', "-> Req SysFile_Uid (%s)", NameP ? NameP : "");
    return XactValue(NewOut<CSsiPdu_Req_FilUid>(NameP, uint8_t(0)), "SysFile_Uid", UidP, "Uid");
}

void CSsiClient::SysFile_Uid(const char* NameP, CSsiRspRx_Uid* RspP)
{
    LogEvent('i', "-> Req SysFile_Uid");
    Post(NewOut<CSsiPdu_Req_FilUid>(NameP, uint8_t(0)), RspP);
}

uint32_t CSsiClient::SysFile_Monitor(bool Watch)
{
    return XactResult(NewOut<CSsiPdu_Req_FilMon>(uint32_t(Watch)), "SysFile_Monitor");
}

void CSsiClient::SysFile_Monitor(bool Watch, CSsiRspRx_General* RspP)
{
    LogEvent('i', "-> Req SysFile_Monitor");
    Post(NewOut<CSsiPdu_Req_FilMon>(uint32_t(Watch)), RspP);
}

uint32_t CSsiClient::Module_Monitor(bool Watch)
{
    return XactResult(NewOut<CSsiPdu_Req_ModMon>(uint32_t(Watch)), "Module_Monitor");
}

void CSsiClient::Module_Monitor(bool Watch, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_ModMon>(uint32_t(Watch)), RspP);
}

uint32_t CSsiClient::Alarm_Monitor(bool Watch)
{
    return XactResult(NewOut<CSsiPdu_Req_AlmMon>(uint32_t(Watch)), "Alarm_Monitor");
}

void CSsiClient::Alarm_Monitor(bool Watch, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_AlmMon>(uint32_t(Watch)), RspP);
}

uint32_t CSsiClient::Alarm_Clr(const SsiAlarmKey& Key)
{
    return XactResult(NewOut<CSsiPdu_Req_AlmClr>(Key), "Alarm_Clr");
}

void CSsiClient::Alarm_Clr(const SsiAlarmKey& Key, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_AlmClr>(Key), RspP);
}

uint32_t CSsiClient::Alarm_Get(TQmfRef<CSsiAlarmSummary>* SummaryP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t Result = Xact(NewOut<CSsiPdu_Req_AlmGet>(0u), "Alarm_Get", &RspP);
    TQmfRef<CSsiAlarmSummary> NewP;
    if (const uint32_t Failure = SsiAnswerAlarms(Result, RspP, PoolP(), &NewP)) return Failure;
    *SummaryP = NewP;
    return 0;
}

void CSsiClient::Alarm_Get(CSsiRspRx_GetAlarm* RspP)
{
    Post(NewOut<CSsiPdu_Req_AlmGet>(0u), RspP);
}

uint32_t CSsiClient::Alarm_Test(uint8_t Level)
{
    return XactResult(NewOut<CSsiPdu_Req_AlmTest>(uint32_t(Level)), "Alarm_Test");
}

void CSsiClient::Alarm_Test(uint8_t Level, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_AlmTest>(uint32_t(Level)), RspP);
}

uint32_t CSsiClient::XactValue(TQmfRef<CTriPdu> PduP, const char* NameP, uint32_t* ValueP,
                               const char* LabelP)
{
    TQmfRef<CTriPdu> RspP;
    uint32_t Value = 0;
    uint32_t Result = Xact(PduP, NameP, &RspP);
    Result = SsiAnswerValue(Result, RspP, &Value);
    if (LabelP) LogEvent('i', "<- Rsp %s (%08X %s=%08x)", NameP, Result, LabelP, Value);
    if (Result == 0) *ValueP = Value;
    return Result;
}

uint32_t CSsiClient::GetCompIndex(uint32_t* IndexP)
{
    LogEvent('i', "-> Req GetCompIndex ");
    return XactValue(NewOut<CSsiPdu_Req_GetCompIndex>(0u), "GetCompIndex", IndexP, "Index");
}

void CSsiClient::GetCompIndex(CSsiRspRx_GetCompIndex* RspP)
{
    LogEvent('i', "-> Req GetCompIndex");
    Post(NewOut<CSsiPdu_Req_GetCompIndex>(0u), RspP);
}

uint32_t CSsiClient::GetCompatibilityNumber(uint32_t* NumberP)
{
    LogEvent('i', "-> Req GetCompatibilityNumber ");
    return XactValue(NewOut<CSsiPdu_Req_GetCompatibilityNumber>(0u), "GetCompatibilityNumber",
                     NumberP, "CompatibilityNumber");
}

void CSsiClient::GetCompatibilityNumber(CSsiRspRx_GetCompatibilityNumber* RspP)
{
    LogEvent('i', "-> Req GetCompatibilityNumber");
    Post(NewOut<CSsiPdu_Req_GetCompatibilityNumber>(0u), RspP);
}

uint32_t CSsiClient::VerifyUserGroup(uint32_t* LevelP)
{
    return XactValue(NewOut<CSsiPdu_Req_VerifyUserGroup>(0u), "VerifyUserGroup", LevelP);
}

void CSsiClient::VerifyUserGroup(CSsiRspRx_VerifyUserGroup* RspP)
{
    LogEvent('i', "-> Req VerifyUserGroup");
    Post(NewOut<CSsiPdu_Req_VerifyUserGroup>(0u), RspP);
}

uint32_t CSsiClient::ChangePW(const char* OldPwP, const char* NewPwP)
{
    return XactResult(NewOut<CSsiPdu_Req_ChangePW>(OldPwP, NewPwP), "ChangePW");
}

void CSsiClient::ChangePW(const char* OldPwP, const char* NewPwP, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_ChangePW>(OldPwP, NewPwP), RspP);
}

bool CSsiClient::ErrorText(uint32_t ErrorCode, uint32_t LanguageID, char* BufP, size_t Len)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t Result =
        Xact(NewOut<CSsiPdu_Req_ErrMsg>(ErrorCode, LanguageID), "ErrorText", &RspP);
    return SsiAnswerErrorText(Result, RspP, BufP, Len);
}

void CSsiClient::ErrorText(uint32_t ErrorCode, uint32_t LanguageID, CSsiRspRx_Message* RspP)
{
    Post(NewOut<CSsiPdu_Req_ErrMsg>(ErrorCode, LanguageID), RspP);
}

uint32_t CSsiClient::SystemPause()
{
    return XactControl(NewOut<CSsiPdu_Req_SystemPause>(0u), "SystemPause");
}

void CSsiClient::SystemPause(CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_SystemPause>(0u), RspP);
}

uint32_t CSsiClient::SystemResume()
{
    return XactControl(NewOut<CSsiPdu_Req_SystemResume>(0u), "SystemResume");
}

void CSsiClient::SystemResume(CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_SystemResume>(0u), RspP);
}

uint32_t CSsiClient::SystemShutdown(SsiShutdownMode Mode)
{
    return XactControl(NewOut<CSsiPdu_Req_SystemShutdown>(uint32_t(Mode)), "SystemShutdown");
}

void CSsiClient::SystemShutdown(SsiShutdownMode Mode, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_SystemShutdown>(uint32_t(Mode)), RspP);
}

uint32_t CSsiClient::Failback()
{
    return XactControl(NewOut<CSsiPdu_Req_Failback>(0u), "Failback");
}

void CSsiClient::Failback(CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_Failback>(0u), RspP);
}

uint32_t CSsiClient::ForceTransfer()
{
    return XactControl(NewOut<CSsiPdu_Req_ForceTransfer>(0u), "ForceTransfer");
}

void CSsiClient::ForceTransfer(CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_ForceTransfer>(0u), RspP);
}

uint32_t CSsiClient::GpsFactoryReset()
{
    return XactControl(NewOut<CSsiPdu_Req_GpsFactoryReset>(0u), "GpsFactoryReset");
}

void CSsiClient::GpsFactoryReset(CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_GpsFactoryReset>(0u), RspP);
}

void CSsiClient::Challenge(TQmfRef<CTriOda> DataP, CSsiRspRx_Challenge* RspP)
{
    Post(NewOut<CSsiPdu_Req_Challenge>(0u, DataP), RspP);
}

void CSsiClient::Encrypt(uint8_t KeyNum, TQmfRef<CTriOda> DataP, CSsiRspRx_Crypt* RspP)
{
    Post(NewOut<CSsiPdu_Req_Encrypt>(uint32_t(KeyNum), DataP), RspP);
}

void CSsiClient::Decrypt(uint8_t KeyNum, TQmfRef<CTriOda> DataP, CSsiRspRx_Crypt* RspP)
{
    Post(NewOut<CSsiPdu_Req_Decrypt>(uint32_t(KeyNum), DataP), RspP);
}

void CSsiClient::SystemBackup(const char* PathP, uint32_t ModuleMask, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_SystemBackup>(PathP, ModuleMask), RspP);
}

void CSsiClient::SystemRestore(const char* PathP, uint32_t ModuleMask, CSsiRspRx_General* RspP)
{
    Post(NewOut<CSsiPdu_Req_SystemRestore>(PathP, ModuleMask), RspP);
}
