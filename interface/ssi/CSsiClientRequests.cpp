// The system status requests: both forms of every row of SsiRequests.h, the synchronous form
// of each answer kind, and the put of a file.
#include "Interface/CSsiClient.h"

#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/QmfResultCodes.h"

// Generates the system status request methods from the SSI_REQUESTS table. A synchronous method
// builds its PDU and passes it to the Sync helper for its kind of answer, which logs the request,
// runs it through Xact, interprets the response and logs the outcome. The asynchronous method
// posts the same PDU with a receiver object that takes the answer. Two handwritten SysFile_Put
// methods prepare file data and then join these paths.
#define SSI_SYNC_CALL(Kind, Pdu, F, Log, ...)                                                      \
    return Sync##Kind(IfLog::Log, CSsiPdu_##Pdu::ID, NewOut<CSsiPdu_##Pdu> F, __VA_ARGS__);
// This kind has no output argument and so cannot use SSI_SYNC_CALL, which would leave a comma
// before an empty list. F carries its own parentheses: a row with F as (Id, 1u) yields
// NewOut<...>(Id, 1u).
#define SSI_SYNC_DEF_Result(Op, Pdu, N, P, F, Log)                                                 \
    uint32_t CSsiClient::Op(QM_IF_PARAMS(N, P))                                                    \
    {                                                                                              \
        return SyncResult(IfLog::Log, CSsiPdu_##Pdu::ID, NewOut<CSsiPdu_##Pdu> F);                 \
    }
#define SSI_SYNC_DEF_Value(Op, Pdu, N, P, F, Log)                                                  \
    uint32_t CSsiClient::Op(QM_IF_PARAMS_THEN(N, P) uint32_t* ValueP)                              \
    {                                                                                              \
        SSI_SYNC_CALL(Value, Pdu, F, Log, ValueP)                                                  \
    }
#define SSI_SYNC_DEF_File(Op, Pdu, N, P, F, Log)                                                   \
    uint32_t CSsiClient::Op(QM_IF_PARAMS_THEN(N, P) TQmfRef<CQmfCfgFile>* FileP)                   \
    {                                                                                              \
        SSI_SYNC_CALL(File, Pdu, F, Log, FileP)                                                    \
    }
#define SSI_SYNC_DEF_Alarms(Op, Pdu, N, P, F, Log)                                                 \
    uint32_t CSsiClient::Op(QM_IF_PARAMS_THEN(N, P) TQmfRef<CSsiAlarmSummary>* SummaryP)           \
    {                                                                                              \
        SSI_SYNC_CALL(Alarms, Pdu, F, Log, SummaryP)                                               \
    }
// The one kind that returns bool, and the only one that passes two output arguments, the buffer
// and its length.
#define SSI_SYNC_DEF_Text(Op, Pdu, N, P, F, Log)                                                   \
    bool CSsiClient::Op(QM_IF_PARAMS_THEN(N, P) char* BufP, size_t Len)                            \
    {                                                                                              \
        SSI_SYNC_CALL(Text, Pdu, F, Log, BufP, Len)                                                \
    }
// Empty on purpose: rows of this kind get only the asynchronous method.
#define SSI_SYNC_DEF_Async(Op, Pdu, N, P, F, Log)
#define SSI_ASYNC_DEF(Op, Rx, Pdu, N, P, F, Log)                                                   \
    void CSsiClient::Op(QM_IF_PARAMS_THEN(N, P) Rx* RspP)                                          \
    {                                                                                              \
        Post(IfLog::Log, CSsiPdu_##Pdu::ID, NewOut<CSsiPdu_##Pdu> F, RspP);                        \
    }
// Kind is pasted into a macro name, so a row with a new kind does not compile until it has its own
// SSI_SYNC_DEF_ macro and, if that uses SSI_SYNC_CALL, a matching Sync method.
#define SSI_DEFINE_REQUEST(Op, Kind, Rx, Pdu, N, P, F, Log)                                        \
    SSI_SYNC_DEF_##Kind(Op, Pdu, N, P, F, Log) SSI_ASYNC_DEF(Op, Rx, Pdu, N, P, F, Log)

SSI_REQUESTS(SSI_DEFINE_REQUEST)

uint32_t CSsiClient::SyncResult(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP)
{
    LogBefore(Log, PduID, PduP);
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    // Xact's code tells whether the exchange worked, the PDU what the server said; SsiAnswerResult
    // makes one code of both.
    const uint32_t Result = SsiAnswerResult(XactResult, RspP);
    LogAfter(Log, PduID, Result);
    return Result;
}

uint32_t CSsiClient::SyncValue(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                               uint32_t* ValueP)
{
    LogBefore(Log, PduID, PduP);
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    uint32_t Value = 0;
    const uint32_t Result = SsiAnswerValue(XactResult, RspP, &Value);
    LogAfter(Log, PduID, Result, Value);
    // The caller's variable changes only on success; on failure it keeps its old value, although
    // the log entry above shows the local one.
    if (Result == 0) *ValueP = Value;
    return Result;
}

uint32_t CSsiClient::SyncFile(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                              TQmfRef<CQmfCfgFile>* FileP)
{
    *FileP = nullptr;
    LogBefore(Log, PduID, PduP);
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    TQmfRef<CQmfProcBuf> ImageP;
    uint32_t Result = SsiAnswerFile(XactResult, RspP, &ImageP);
    // The answer holds only the raw image. If decoding fails, its code replaces the 0, so both log
    // and caller see the failure; *FileP was cleared at the start, unlike the outputs of SyncValue
    // and SyncAlarms.
    if (Result == 0) Result = SsiDecodeSysFile(ImageP, FileP);
    LogAfter(Log, PduID, Result);
    return Result;
}

uint32_t CSsiClient::SyncAlarms(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                                TQmfRef<CSsiAlarmSummary>* SummaryP)
{
    LogBefore(Log, PduID, PduP);
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    // Collected in a local reference, so a failed request leaves the summary the caller already
    // holds in place.
    TQmfRef<CSsiAlarmSummary> NewP;
    const uint32_t Result = SsiAnswerAlarms(XactResult, RspP, PoolP(), &NewP);
    LogAfter(Log, PduID, Result);
    if (Result == 0) *SummaryP = NewP;
    return Result;
}

bool CSsiClient::SyncText(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP,
                          char* BufP, size_t Len)
{
    LogBefore(Log, PduID, PduP);
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    // Only the outcome of the exchange is logged, since reading the text yields a bool and no
    // result code.
    LogAfter(Log, PduID, XactResult);
    return SsiAnswerErrorText(XactResult, RspP, BufP, Len);
}

uint32_t CSsiClient::SysFile_Put(CQmfCfgFile* FileP, bool Unlock)
{
    TQmfRef<CTriOda> ImageP;
    // A file that cannot be encoded ends here, before a request is built or logged.
    if (const uint32_t Result = SsiEncodeSysFile(FileP, &ImageP)) return Result;
    // Goes straight to SyncResult with quiet logging. The flag travels as a number: true is sent
    // as 1.
    return SyncResult(IfLog::Quiet, CSsiPdu_Req_FilPut::ID,
                      NewOut<CSsiPdu_Req_FilPut>(uint32_t(Unlock), ImageP));
}

void CSsiClient::SysFile_Put(TQmfRef<CQmfProcBuf> ImageP, bool Unlock, CSsiRspRx_General* RspP)
{
    TQmfRef<CTriOda> DataP;
    // A null image is no error here: DataP stays null and the request goes out without data.
    if (ImageP) {
        try {
            // The wrapper comes from the client's pool and refers to the image, so the file's
            // bytes need no second buffer here.
            DataP = new (PoolP().Get()) CQmfProcBufOda(ImageP);
        } catch (const std::bad_alloc&) {
            // The method returns nothing, so the failure is reported through the receiver, as an
            // answer would be. No request was sent, hence NoSerN in place of a serial number.
            RspP->ProcResult(CTriPdu::NoSerN, QmfRc::MemAllocFail);
            return;
        }
    }
    // Calls the overload generated from the table, which takes the data as CTriOda and does the
    // posting.
    SysFile_Put(DataP, Unlock, RspP);
}
