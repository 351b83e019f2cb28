// Interpretation of system status answers.
#include "Interface/SsiAnswer.h"

#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"

#include <cstring>
#include <new>

namespace {

// The answer as a general answer, or null.
const CSsiPdu_Rsp_General* General(CTriPdu* RspP)
{
    // The identifier and the dynamic type must both agree; a mismatch in either, like a null
    // answer, gives null.
    return RspP && RspP->PduID() == CSsiPdu_Rsp_General::ID
               ? dynamic_cast<const CSsiPdu_Rsp_General*>(RspP)
               : nullptr;
}

// The value carried by a value answer; false for any other PDU.
bool ValueOf(CTriPdu* RspP, uint32_t* ValueP)
{
    // A cast from null gives null, so a null answer falls through all four tests and leaves
    // *ValueP untouched.
    if (const auto* UidP = dynamic_cast<const CSsiPdu_Rsp_Uid*>(RspP)) {
        *ValueP = UidP->Value();
        return true;
    }
    if (const auto* IndexP = dynamic_cast<const CSsiPdu_Rsp_CompIndex*>(RspP)) {
        IndexP->Value(ValueP);
        return true;
    }
    if (const auto* CompatP = dynamic_cast<const CSsiPdu_Rsp_CompatibilityNumber*>(RspP)) {
        CompatP->Value(ValueP);
        return true;
    }
    if (const auto* GroupP = dynamic_cast<const CSsiPdu_Rsp_UserGroup*>(RspP)) {
        GroupP->Value(ValueP);
        return true;
    }
    return false;
}

// The data of an answer whose result was 0: FileTruncated, FileMissing or 0.
uint32_t DataState(const CTriPdu& Rsp)
{
    // Missing data is tested first, so a truncated answer without data counts as FileMissing.
    if (!Rsp.OdaP()) return SsiRc::FileMissing;
    if (Rsp.OdaTrunc()) return SsiRc::FileTruncated;
    return 0;
}

// Copies up to the first NUL or TextLen characters, whichever comes first, so the source needs no
// terminator. The result is cut to fit and ends with a NUL: "abcdef" with Len 4 becomes "abc".
void CopyText(char* BufP, size_t Len, const char* TextP, size_t TextLen)
{
    // Without this test Len - 1 would wrap round to the largest size.
    if (Len == 0) return;
    const void* NulP = std::memchr(TextP, '\0', TextLen);
    if (NulP) TextLen = size_t(static_cast<const char*>(NulP) - TextP);
    if (TextLen > Len - 1) TextLen = Len - 1;
    std::memcpy(BufP, TextP, TextLen);
    BufP[TextLen] = '\0';
}

} // namespace

// A failed exchange takes precedence over whatever answer came with it; otherwise the general
// answer's own value is the result, 0 included.
uint32_t SsiAnswerResult(uint32_t XactResult, CTriPdu* RspP)
{
    if (XactResult) return XactResult;
    const CSsiPdu_Rsp_General* GenP = General(RspP);
    return GenP ? GenP->Value() : SsiRc::UnexpectedResponse;
}

// SsiAnyValueAnswer accepts each of the kinds that ValueOf knows; another ValueID must match the
// answer's identifier exactly. On failure *ValueP is 0, so callers must look at the result to tell
// that from a real 0.
uint32_t SsiAnswerValue(uint32_t XactResult, CTriPdu* RspP, uint32_t* ValueP, uint32_t ValueID)
{
    *ValueP = 0;
    if (XactResult) return XactResult;
    // A general answer carries no value, so even its success code 0 has to become an error here.
    if (const CSsiPdu_Rsp_General* GenP = General(RspP))
        return GenP->Value() ? GenP->Value() : SsiRc::UnexpectedResponse;
    uint32_t Value = 0;
    if (!RspP || (ValueID != SsiAnyValueAnswer && RspP->PduID() != ValueID) ||
        !ValueOf(RspP, &Value))
        return SsiRc::UnexpectedResponse;
    *ValueP = Value;
    return 0;
}

// The checks run from the exchange's result through the answer's own result to the state of its
// data, and the first failure is returned. *FileP is filled only after all of them have passed.
uint32_t SsiAnswerFile(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CQmfProcBuf>* FileP)
{
    *FileP = nullptr;
    if (XactResult) return XactResult;
    // A null answer has its own code here, while the other answer functions report
    // UnexpectedResponse for it.
    if (!RspP) return 0xFFFFFFFF;
    if (const CSsiPdu_Rsp_General* GenP = General(RspP))
        return GenP->Value() ? GenP->Value() : SsiRc::FileMissing;
    const auto* FileRspP = dynamic_cast<const CSsiPdu_Rsp_File*>(RspP);
    if (!FileRspP) return SsiRc::UnexpectedResponse;
    if (FileRspP->Value()) return FileRspP->Value();
    if (const uint32_t State = DataState(*FileRspP)) return State;
    // Data held in another kind of object has no process buffer to hand out, so it counts as
    // missing.
    const auto* BufOdaP = dynamic_cast<const CQmfProcBufOda*>(FileRspP->OdaP());
    if (!BufOdaP) return SsiRc::FileMissing;
    *FileP = BufOdaP->ProcBufP();
    return 0;
}

// Success means that data is attached and not truncated, so *DataP is not null when 0 is returned.
uint32_t SsiAnswerData(uint32_t XactResult, CTriPdu* RspP, TQmfRef<CTriOda>* DataP)
{
    *DataP = nullptr;
    if (XactResult) return XactResult;
    const CSsiPdu_Rsp_General* GenP = General(RspP);
    if (!GenP) return SsiRc::UnexpectedResponse;
    if (GenP->Value()) return GenP->Value();
    if (const uint32_t State = DataState(*GenP)) return State;
    *DataP = GenP->OdaP();
    return 0;
}

// The summary is handed out only once Decode has succeeded, so the caller does not receive a
// partly decoded one. A failed allocation becomes a result code.
uint32_t SsiDecodeAlarms(TQmfRef<CTriOda> DataP, CQmfPool* PoolP,
                         TQmfRef<CSsiAlarmSummary>* SummaryP)
{
    *SummaryP = nullptr;
    TQmfRef<CSsiAlarmSummary> SumP;
    try {
        SumP = QmfPoolNew<CSsiAlarmSummary>(PoolP, DataP);
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
    if (!SumP->Decode()) return SsiRc::FileMissing;
    *SummaryP = SumP;
    return 0;
}

uint32_t SsiAnswerAlarms(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                         TQmfRef<CSsiAlarmSummary>* SummaryP)
{
    *SummaryP = nullptr;
    TQmfRef<CTriOda> DataP;
    if (const uint32_t Result = SsiAnswerData(XactResult, RspP, &DataP)) return Result;
    return SsiDecodeAlarms(DataP, PoolP, SummaryP);
}

bool SsiAnswerErrorText(uint32_t XactResult, CTriPdu* RspP, char* BufP, size_t Len)
{
    // A failed exchange is treated like a missing general answer, so RspP is not looked at.
    const CSsiPdu_Rsp_General* GenP = XactResult ? nullptr : General(RspP);
    // The order matters: DataState needs an answer, and passing it ensures that OdaP below is not
    // null.
    if (!GenP || GenP->Value() != 0 || DataState(*GenP) != 0) {
        QmfStrNCpy(BufP, "Unable to retrieve error text.", Len);
        return false;
    }
    CopyText(BufP, Len, reinterpret_cast<const char*>(GenP->OdaP()->DataP()), GenP->OdaP()->Used());
    return true;
}

// Unlike SsiAnswerErrorText, this does not look at the answer's value, so a text that comes with a
// nonzero result is copied too.
void SsiAnswerMessage(CTriPdu* RspP, char* BufP, size_t Len)
{
    const CSsiPdu_Rsp_General* GenP = General(RspP);
    // The null test must come first because the others use GenP. Truncation is tested before
    // missing data, the reverse of DataState.
    const char* FailureP = !GenP              ? "Error Retrieval Failure: Unexpected Response"
                           : GenP->OdaTrunc() ? "Error Retrieval Failure: Message Truncated"
                           : !GenP->OdaP()    ? "Error Retrieval Failure: Message Not Received"
                                              : nullptr;
    if (FailureP) {
        QmfStrNCpy(BufP, FailureP, Len);
        return;
    }
    CopyText(BufP, Len, reinterpret_cast<const char*>(GenP->OdaP()->DataP()), GenP->OdaP()->Used());
}
