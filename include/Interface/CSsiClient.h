// The native client of the system status interface: system files, file, module and alarm
// monitoring, alarms, computer index, compatibility number, user group, password, challenge and
// cipher exchanges, error texts, and pause, resume, shutdown, failback, transfer, GPS reset,
// backup and restore of the system.
#pragma once

#include "Interface/CIfClient.h"
#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiRspRx.h"
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiAlarmKey.h"
#include "Interface/SsiModule.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiRequests.h"
#include "Interface/SsiSysFile.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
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
class CSsiClient : public CIfClient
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

    // Every request of SsiRequests.h, in its synchronous and its asynchronous form.
    SSI_REQUESTS(SSI_DECLARE_REQUEST)

    // The synchronous put of a file: an empty file gives 0xFFFFFFFF; one that cannot be
    // encoded, the encoder's code.
    uint32_t SysFile_Put(CQmfCfgFile* FileP, bool Unlock);
    // The asynchronous put of an image in a process buffer.
    void SysFile_Put(TQmfRef<CQmfProcBuf> ImageP, bool Unlock, CSsiRspRx_General* RspP);

private:
    friend struct ::IfDispatchAccess;

    // The server's requests and events, by class (see TIfDispatch).
    void Receive(CSsiPdu_Req_Challenge& Pdu, CTriRspTx* RspP);
    void Receive(CSsiPdu_Evt_FilEvent& Pdu, CTriRspTx* RspP);
    void Receive(CSsiPdu_Evt_ModEvent& Pdu, CTriRspTx* RspP);
    void Receive(CSsiPdu_Evt_NewAlm& Pdu, CTriRspTx* RspP);
    void Receive(CSsiPdu_Req_ModuleBackup& Pdu, CTriRspTx* RspP);

    // The synchronous forms of the answer kinds of SsiRequests.h.
    uint32_t SyncResult(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP);
    uint32_t SyncValue(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                       uint32_t* ValueP);
    uint32_t SyncFile(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                      TQmfRef<CQmfCfgFile>* FileP);
    uint32_t SyncAlarms(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                        TQmfRef<CSsiAlarmSummary>* SummaryP);
    bool SyncText(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP, char* BufP,
                  size_t Len);
};
