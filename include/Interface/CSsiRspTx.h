// Responders of the system status interface: each answers one incoming request through the
// transport's responder, with the answer PDUs of its kind. CSsiRspTx_General and
// CSsiRspTx_Challenge answer the server's requests to a client; the others are the serving
// module's, answering a client's requests. Answer PDUs come from the pool given.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Interface/SsiPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"

#include <cstdint>

// Counted: keep a reference to answer after the notification returns. A responder dropped
// unanswered leaves the peer's request to its time-out. Every Respond is false, sending
// nothing, when the responder was answered before or the answer PDU could not be allocated.
class CSsiRspTx : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    CSsiRspTx(TQmfRef<CQmfPool> PoolP, CTriRspTx* RspP);

    CTriRspTx* RspTxP() const { return m_RspP; }
    CQmfPool* PoolP() const { return m_PoolP; }

protected:
    // The general answer (0x4082) carrying Result, with DataP attached when given.
    bool RespondGeneral(uint32_t Result, TQmfRef<CTriOda> DataP = nullptr);
    // Sends PduP; false for a null PDU (an allocation that failed) or a second answer.
    bool Send(TQmfRef<CTriPdu> PduP);
    bool SendWithData(TQmfRef<CTriPdu> PduP, TQmfRef<CTriOda> DataP);
    // The answer PDU made from the pool with the fields, DummyArg and the current tick; null
    // when the pool refuses.
    template <typename PduT, typename... Args> TQmfRef<CTriPdu> NewAnswer(const Args&... Fields);

private:
    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CTriRspTx> m_RspP;
};

class CSsiRspTx_General : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result) { return RespondGeneral(Result); }
};

// The answer to the server's challenge: a general answer, or the challenge answer with data.
class CSsiRspTx_Challenge : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result) { return RespondGeneral(Result); }
    bool Respond(TQmfRef<CTriOda> DataP);
};

// Serving side. A non-zero Result is always answered with a general answer carrying it; Result 0
// with the answer of the request's kind.

// The file answer with the file's image.
class CSsiRspTx_GetFile : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, TQmfRef<CQmfProcBuf> ImageP);
};

// A general answer with the summary, encoded here, as data.
class CSsiRspTx_GetAlarm : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, TQmfRef<CSsiAlarmSummary> SummaryP);
};

// A general answer with the text, its terminator included, as data.
class CSsiRspTx_Message : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, const char* TextP);
};

// A general answer with the enciphered or deciphered data.
class CSsiRspTx_Crypt : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, TQmfRef<CTriOda> DataP);
};

// A module's answer to the server's backup request: a general answer with its backup as data.
class CSsiRspTx_BackupConfirm : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, TQmfRef<CTriOda> BackupP);
};

// The value answer AnswerT carrying the value.
template <typename AnswerT> class TSsiRspTx_Value : public CSsiRspTx
{
public:
    using CSsiRspTx::CSsiRspTx;
    bool Respond(uint32_t Result, uint32_t Value);
};

using CSsiRspTx_Uid = TSsiRspTx_Value<CSsiPdu_Rsp_Uid>;
using CSsiRspTx_GetCompIndex = TSsiRspTx_Value<CSsiPdu_Rsp_CompIndex>;
using CSsiRspTx_GetCompatibilityNumber = TSsiRspTx_Value<CSsiPdu_Rsp_CompatibilityNumber>;
using CSsiRspTx_VerifyUserGroup = TSsiRspTx_Value<CSsiPdu_Rsp_UserGroup>;
extern template class TSsiRspTx_Value<CSsiPdu_Rsp_Uid>;
extern template class TSsiRspTx_Value<CSsiPdu_Rsp_CompIndex>;
extern template class TSsiRspTx_Value<CSsiPdu_Rsp_CompatibilityNumber>;
extern template class TSsiRspTx_Value<CSsiPdu_Rsp_UserGroup>;
