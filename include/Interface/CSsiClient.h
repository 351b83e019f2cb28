// The native client of the system status interface: system files, file, module and alarm
// monitoring, alarms, computer index, compatibility number, user group, password, challenge and
// cipher exchanges, error texts, and pause, resume, shutdown, failback, transfer, GPS reset,
// backup and restore of the system.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiPduFactory.h"
#include "Interface/CSsiRspRx.h"
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiAlarmKey.h"
#include "Interface/SsiModule.h"
#include "Interface/SsiSysFile.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriOda.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriStart.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Made with new and held through TQmfRef, like every endpoint. Synchronous requests return 0 or
// the failure code and write their outputs on success only; they block the calling thread and
// are refused with Deadlock on the transport thread. Asynchronous requests return at once and
// end their receiver exactly once, on the transport thread (on the calling thread when the
// request PDU cannot be allocated, with MemAllocFail, or when the transport does not run).
class CSsiClient : public CTriClient
{
public:
    static const TriConfig& _SsiConfig;

    // Without a pool the client makes a growing one named "Ssi Client", limited to MemAlloc
    // bytes (0: no limit). The loggers may be empty.
    CSsiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CSsiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CSsiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread.
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // Unsolicited traffic, on the transport thread; none of them may block it.
    virtual void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                                  uint32_t DataVersion) = 0;
    virtual void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) = 0;
    virtual void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) = 0;
    // BufP is the challenge data (null when the server sent none). Keep a reference to the
    // responder to answer after returning.
    virtual void Notify_Challenge(TQmfRef<CTriOda> BufP, CSsiRspTx_Challenge* RspP) = 0;
    // Answers UnsupportedRequest.
    virtual void Notify_ModuleBackup(CSsiRspTx_General* RspP);

    // System files.
    uint32_t SysFile_Get(const char* NameP, bool Lock, TQmfRef<CQmfCfgFile>* FileP);
    void SysFile_Get(const char* NameP, bool Lock, CSsiRspRx_GetFile* RspP);
    // An empty file gives 0xFFFFFFFF; one that cannot be encoded, the encoder's code.
    uint32_t SysFile_Put(CQmfCfgFile* FileP, bool Unlock);
    // ImageP is an encoded file image.
    void SysFile_Put(TQmfRef<CTriOda> ImageP, bool Unlock, CSsiRspRx_General* RspP);
    void SysFile_Put(TQmfRef<CQmfProcBuf> ImageP, bool Unlock, CSsiRspRx_General* RspP);
    uint32_t SysFile_Lok(const char* NameP);
    void SysFile_Lok(const char* NameP, CSsiRspRx_General* RspP);
    uint32_t SysFile_Rel(const char* NameP);
    void SysFile_Rel(const char* NameP, CSsiRspRx_General* RspP);
    uint32_t SysFile_Del(const char* NameP);
    void SysFile_Del(const char* NameP, CSsiRspRx_General* RspP);
    uint32_t SysFile_Uid(const char* NameP, uint32_t* UidP);
    void SysFile_Uid(const char* NameP, CSsiRspRx_Uid* RspP);

    // Monitoring: the server sends the matching events while watching.
    uint32_t SysFile_Monitor(bool Watch);
    void SysFile_Monitor(bool Watch, CSsiRspRx_General* RspP);
    uint32_t Module_Monitor(bool Watch);
    void Module_Monitor(bool Watch, CSsiRspRx_General* RspP);
    uint32_t Alarm_Monitor(bool Watch);
    void Alarm_Monitor(bool Watch, CSsiRspRx_General* RspP);

    // Alarms.
    uint32_t Alarm_Clr(const SsiAlarmKey& Key);
    void Alarm_Clr(const SsiAlarmKey& Key, CSsiRspRx_General* RspP);
    uint32_t Alarm_Get(TQmfRef<CSsiAlarmSummary>* SummaryP);
    void Alarm_Get(CSsiRspRx_GetAlarm* RspP);
    uint32_t Alarm_Test(uint8_t Level);
    void Alarm_Test(uint8_t Level, CSsiRspRx_General* RspP);

    // System values.
    uint32_t GetCompIndex(uint32_t* IndexP);
    void GetCompIndex(CSsiRspRx_GetCompIndex* RspP);
    uint32_t GetCompatibilityNumber(uint32_t* NumberP);
    void GetCompatibilityNumber(CSsiRspRx_GetCompatibilityNumber* RspP);
    uint32_t VerifyUserGroup(uint32_t* LevelP);
    void VerifyUserGroup(CSsiRspRx_VerifyUserGroup* RspP);

    uint32_t ChangePW(const char* OldPwP, const char* NewPwP);
    void ChangePW(const char* OldPwP, const char* NewPwP, CSsiRspRx_General* RspP);

    // The text of an error code in a language: true with the text in BufP (cut to Len - 1
    // characters), false with "Unable to retrieve error text." there.
    bool ErrorText(uint32_t ErrorCode, uint32_t LanguageID, char* BufP, size_t Len);
    void ErrorText(uint32_t ErrorCode, uint32_t LanguageID, CSsiRspRx_Message* RspP);

    // System control.
    uint32_t SystemPause();
    void SystemPause(CSsiRspRx_General* RspP);
    uint32_t SystemResume();
    void SystemResume(CSsiRspRx_General* RspP);
    uint32_t SystemShutdown(SsiShutdownMode Mode);
    void SystemShutdown(SsiShutdownMode Mode, CSsiRspRx_General* RspP);
    uint32_t Failback();
    void Failback(CSsiRspRx_General* RspP);
    uint32_t ForceTransfer();
    void ForceTransfer(CSsiRspRx_General* RspP);
    uint32_t GpsFactoryReset();
    void GpsFactoryReset(CSsiRspRx_General* RspP);

    // Asynchronous only.
    void Challenge(TQmfRef<CTriOda> DataP, CSsiRspRx_Challenge* RspP);
    void Encrypt(uint8_t KeyNum, TQmfRef<CTriOda> DataP, CSsiRspRx_Crypt* RspP);
    void Decrypt(uint8_t KeyNum, TQmfRef<CTriOda> DataP, CSsiRspRx_Crypt* RspP);
    // PathP is a path or URL; ModuleMask selects the modules.
    void SystemBackup(const char* PathP, uint32_t ModuleMask, CSsiRspRx_General* RspP);
    void SystemRestore(const char* PathP, uint32_t ModuleMask, CSsiRspRx_General* RspP);

    const CSsiPduFactory& Factory() const { return m_Factory; }

private:
    // A PDU to send, from the client's pool, due its lifetime after the current tick; null when
    // the pool refuses.
    template <typename PduT, typename... Args> TQmfRef<CTriPdu> NewOut(const Args&... Fields);
    // Runs the request as a synchronous transaction: its result, and the answer in *RspPP.
    uint32_t Xact(TQmfRef<CTriPdu> PduP, const char* NameP, TQmfRef<CTriPdu>* RspPP);
    // A request without a result value, answered by a general answer.
    uint32_t XactResult(TQmfRef<CTriPdu> PduP, const char* NameP);
    // A request for one value, answered by any of the value answers; *ValueP is written on
    // success only. With LabelP, logs "<- Rsp Name (%08X Label=%08x)" (value 0 on failure).
    uint32_t XactValue(TQmfRef<CTriPdu> PduP, const char* NameP, uint32_t* ValueP,
                       const char* LabelP = nullptr);
    // A system control request with its "-> Req Name " and "<- Rsp Name (%08X)" lines.
    uint32_t XactControl(TQmfRef<CTriPdu> PduP, const char* NameP);
    // Posts the request; a null PDU ends the receiver with MemAllocFail at once.
    void Post(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP);
    // Answers a request with a general answer carrying Result.
    void Answer(CTriRspTx* RspP, uint32_t Result);
    void Notify_NewAlarms(CTriPdu* PduP);

    CSsiPduFactory m_Factory;
};

template <typename PduT, typename... Args>
TQmfRef<CTriPdu> CSsiClient::NewOut(const Args&... Fields)
{
    try {
        return new (PoolP().Get()) PduT(Fields..., DummyArg{}, Tri_CurrentTime());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
