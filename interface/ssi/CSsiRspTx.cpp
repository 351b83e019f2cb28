// System status responders: the answer PDU of each kind, sent through the transport's responder.
#include "Interface/CSsiRspTx.h"

#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "ZerER/TriStart.h"

#include <cstring>
#include <new>

// Builds the answers to system status requests and sends them through the transport's responder.
// Where Respond takes a Result, a nonzero one goes out in a general response without data; success
// uses the PDU that fits the value or data. NewAnswer returns null when memory runs out and Send
// turns that into false, so allocation failures reach the caller as a return value.
CSsiRspTx::CSsiRspTx(TQmfRef<CQmfPool> PoolP, CTriRspTx* RspP) : m_PoolP(PoolP), m_RspP(RspP) {}

bool CSsiRspTx::Send(TQmfRef<CTriPdu> PduP)
{
    return PduP && m_RspP && m_RspP->Respond(PduP);
}

template <typename PduT, typename... Args>
TQmfRef<CTriPdu> CSsiRspTx::NewAnswer(const Args&... Fields)
{
    try {
        const uint32_t Now = Tri_CurrentTime();
        return QmfPoolNew<PduT>(m_PoolP.Get(), Fields..., DummyArg{}, Now);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CSsiRspTx::SendWithData(TQmfRef<CTriPdu> PduP, TQmfRef<CTriOda> DataP)
{
    // Without data the answer is sent bare.
    if (PduP && DataP) PduP->Attach(DataP, false);
    return Send(PduP);
}

bool CSsiRspTx::RespondGeneral(uint32_t Result, TQmfRef<CTriOda> DataP)
{
    return SendWithData(NewAnswer<CSsiPdu_Rsp_General>(Result), DataP);
}

bool CSsiRspTx_Challenge::Respond(TQmfRef<CTriOda> DataP)
{
    return SendWithData(NewAnswer<CSsiPdu_Rsp_Challenge>(0u), DataP);
}

bool CSsiRspTx_GetFile::Respond(uint32_t Result, TQmfRef<CQmfProcBuf> ImageP)
{
    // A missing image is answered in the general form because a file response must carry data: the
    // factory's rule for it is RequiredProcBuf.
    if (Result || !ImageP) return RespondGeneral(Result);
    TQmfRef<CTriOda> DataP;
    try {
        DataP = QmfPoolNew<CQmfProcBufOda>(PoolP(), ImageP);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SendWithData(NewAnswer<CSsiPdu_Rsp_File>(0u), DataP);
}

bool CSsiRspTx_GetAlarm::Respond(uint32_t Result, TQmfRef<CSsiAlarmSummary> SummaryP)
{
    if (Result || !SummaryP) return RespondGeneral(Result);
    // Converts the caller's summary in place, so its alarms are no longer in host order
    // afterwards. Sending it again works, since Encode then returns true at once.
    if (!SummaryP->Encode()) return false;
    // The summary is itself out-of-line data and is attached without a copy.
    return RespondGeneral(0, TQmfRef<CTriOda>(SummaryP.Get()));
}

bool CSsiRspTx_Message::Respond(uint32_t Result, const char* TextP)
{
    if (Result || !TextP) return RespondGeneral(Result);
    // The terminating null is sent too: "abc" takes 4 bytes.
    const uint32_t Len = uint32_t(std::strlen(TextP) + 1);
    TQmfRef<CTriOda> DataP;
    try {
        DataP = QmfPoolNew<CQmfSegOda>(PoolP(), Len, PoolP());
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(DataP->DataP(), TextP, Len);
    return RespondGeneral(0, DataP);
}

bool CSsiRspTx_Crypt::Respond(uint32_t Result, TQmfRef<CTriOda> DataP)
{
    // Data given along with an error code is left out of the answer.
    return RespondGeneral(Result, Result ? nullptr : DataP);
}

bool CSsiRspTx_BackupConfirm::Respond(uint32_t Result, TQmfRef<CTriOda> BackupP)
{
    return RespondGeneral(Result, Result ? nullptr : BackupP);
}

template <typename AnswerT> bool TSsiRspTx_Value<AnswerT>::Respond(uint32_t Result, uint32_t Value)
{
    if (Result) return RespondGeneral(Result);
    // Value travels even when it is 0; only Result decides between the two forms.
    return Send(NewAnswer<AnswerT>(Value));
}

// The template's body is visible only here, so each answer class needs a line.
template class TSsiRspTx_Value<CSsiPdu_Rsp_Uid>;
template class TSsiRspTx_Value<CSsiPdu_Rsp_CompIndex>;
template class TSsiRspTx_Value<CSsiPdu_Rsp_CompatibilityNumber>;
template class TSsiRspTx_Value<CSsiPdu_Rsp_UserGroup>;
