// Receivers of the asynchronous system status requests. The user derives from the one of its
// request and implements Reply; exactly one Reply is called, on the transport thread, after
// which the transport no longer touches the receiver (it may delete itself in Reply).
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriRspRx.h"

#include <cstdint>

class CTriEndpoint;

// What every receiver but the value receivers shares: a transaction that failed or timed out
// ends with Reply(Result) and its code.
class CSsiRspRx : public CTriRspRx
{
public:
    CSsiRspRx(CTriEndpoint* EndpointP, const char* NameP) : CTriRspRx(EndpointP, NameP) {}

    virtual void Reply(uint32_t Result) = 0;

    using CTriRspRx::ProcResult;
    void ProcResult(uint32_t Result) override { Reply(Result); }
};

// Requests without a result value: the general answer's result, or UnexpectedResponse.
class CSsiRspRx_General : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// SysFile_Get: Reply(0, the image's process buffer), or Reply(Result) with the general answer's
// result, the file answer's non-zero result, FileTruncated, FileMissing or UnexpectedResponse.
class CSsiRspRx_GetFile : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(uint32_t Result, TQmfRef<CQmfProcBuf> FileP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// SysFile_Uid: Reply(0, the identifier) for the identifier answer, else Reply(Result).
class CSsiRspRx_Uid : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(uint32_t Result, uint32_t Uid) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// Alarm_Get: Reply(the decoded summary), or Reply(Result) with the answer's non-zero result,
// FileTruncated, FileMissing (no data, or data that does not decode) or UnexpectedResponse.
class CSsiRspRx_GetAlarm : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(TQmfRef<CSsiAlarmSummary> SummaryP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// Encrypt and Decrypt: Reply(the resulting data), or Reply(Result) as for the alarm summary.
class CSsiRspRx_Crypt : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(TQmfRef<CTriOda> DataP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// Challenge: Reply(the answer's data) for a challenge answer, Reply(Result) for a general answer
// (its result), truncated data (FileTruncated) or any other answer (UnexpectedResponse).
class CSsiRspRx_Challenge : public CSsiRspRx
{
public:
    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(TQmfRef<CTriOda> DataP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// ErrorText: Reply(0, text) with the text of a general answer's data (whatever its result), or
// "Error Retrieval Failure: Message Truncated", "... Message Not Received" or "... Unexpected
// Response"; a failed transaction gives Reply(Result). The text lives for the call only.
class CSsiRspRx_Message : public CSsiRspRx
{
public:
    static constexpr size_t TextSize = 1024;

    using CSsiRspRx::CSsiRspRx;
    using CSsiRspRx::Reply;
    virtual void Reply(uint32_t Result, const char* TextP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// A request for one value, taking only the value answer ValueID: Reply(0, value); a general
// answer gives (its result, 0), or (UnexpectedResponse, 0) for result 0; anything else
// (UnexpectedResponse, 0); a failed transaction (Result, 0).
template <uint32_t ValueID> class TSsiRspRx_Value : public CTriRspRx
{
public:
    TSsiRspRx_Value(CTriEndpoint* EndpointP, const char* NameP) : CTriRspRx(EndpointP, NameP) {}

    virtual void Reply(uint32_t Result, uint32_t Value) = 0;

    using CTriRspRx::ProcResult;
    void ProcResult(uint32_t Result) override { Reply(Result, 0); }
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

using CSsiRspRx_GetCompIndex = TSsiRspRx_Value<0x4086>;
using CSsiRspRx_GetCompatibilityNumber = TSsiRspRx_Value<0x4087>;
using CSsiRspRx_VerifyUserGroup = TSsiRspRx_Value<0x4089>;
extern template class TSsiRspRx_Value<0x4086>;
extern template class TSsiRspRx_Value<0x4087>;
extern template class TSsiRspRx_Value<0x4089>;
