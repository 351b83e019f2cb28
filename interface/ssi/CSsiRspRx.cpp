// Receivers of the asynchronous system status requests: each reads its answer with the routine
// of its kind of result.
#include "Interface/CSsiRspRx.h"

#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "ZerER/CTriEndpoint.h"

// Takes the answers to asynchronous system status requests and hands the caller a code, a value or
// data through Reply. Interpretation is left to the SsiAnswer routines that also serve the
// synchronous calls; where they expect a transport result they get 0, because a PDU has arrived.
void CSsiRspRx_General::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    Reply(SsiAnswerResult(0, PduP));
}

void CSsiRspRx_GetFile::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CQmfProcBuf> FileP;
    if (const uint32_t Result = SsiAnswerFile(0, PduP, &FileP))
        Reply(Result);
    else
        Reply(0, FileP);
}

void CSsiRspRx_Uid::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    uint32_t Uid = 0;
    if (const uint32_t Result = SsiAnswerValue(0, PduP, &Uid, CSsiPdu_Rsp_Uid::ID))
        Reply(Result);
    else
        Reply(0, Uid);
}

void CSsiRspRx_GetAlarm::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CSsiAlarmSummary> SummaryP;
    // Without an endpoint there is no pool to decode into, and null is passed instead.
    CQmfPool* PoolP = EndpointP() ? EndpointP()->PoolP().Get() : nullptr;
    if (const uint32_t Result = SsiAnswerAlarms(0, PduP, PoolP, &SummaryP))
        Reply(Result);
    else
        Reply(SummaryP);
}

void CSsiRspRx_Crypt::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CTriOda> DataP;
    if (const uint32_t Result = SsiAnswerData(0, PduP, &DataP))
        Reply(Result);
    else
        Reply(DataP);
}

void CSsiRspRx_Challenge::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    if (PduP && PduP->PduID() == CSsiPdu_Rsp_Challenge::ID) {
        // Truncated data is not the challenge response, so an error code is sent on in its place.
        if (PduP->OdaTrunc())
            Reply(SsiRc::FileTruncated);
        else
            Reply(TQmfRef<CTriOda>(PduP->OdaP()));
        return;
    }
    // Any other PDU can only yield a code.
    Reply(SsiAnswerResult(0, PduP));
}

template <uint32_t ValueID> void TSsiRspRx_Value<ValueID>::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    uint32_t Value = 0;
    const uint32_t Result = SsiAnswerValue(0, PduP, &Value, ValueID);
    // Code and value go out together; Value starts at 0, so the code must be tested first.
    Reply(Result, Value);
}

// The template's body is visible only here, so each identifier in use needs its own line.
template class TSsiRspRx_Value<0x4086>;
template class TSsiRspRx_Value<0x4087>;
template class TSsiRspRx_Value<0x4089>;

void CSsiRspRx_Message::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    // Lives on the stack, so the pointer is valid only until Reply returns.
    char Text[TextSize];
    SsiAnswerMessage(PduP, Text, sizeof Text);
    Reply(0, Text);
}
