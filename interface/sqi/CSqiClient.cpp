// The queue statistics client: construction, the answer to the server's requests, and both
// forms of every row of SqiRequests.h.
#include "Interface/CSqiClient.h"

#include "Qmf/QmfResultCodes.h"

namespace {

// Builds the queue statistics client on a malloc pool and generates its request methods from the
// SQI_REQUESTS table. The constructors all end in the one that takes a pool, which hands the
// configuration, pool, loggers and PDU table to CIfClient.
TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Sqi Client");
}

} // namespace

const TriConfig& CSqiClient::_SqiConfig = TriConfigs::Sqi;

CSqiClient::CSqiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CSqiClient(ClientPool(0), TopicLoggerP, MainLoggerP)
{
}

CSqiClient::CSqiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CSqiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

// PoolP may be null: a new pool, made with MemAlloc 0, then takes its place.
CSqiClient::CSqiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_SqiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP, SqiPdus())
{
}

void CSqiClient::Notify_Req(TQmfRef<CTriPdu>, CTriRspTx* RspP, bool)
{
    // The server has no request this client serves, so each is refused with BadPduId; without a
    // responder there is nobody to answer and the PDU is dropped.
    if (RspP) AnswerGeneral(RspP, TriRc::BadPduId);
}

#define SQI_DEFINE_REQUEST(...)                                                                    \
    QM_IF_DEFINE_NAMED_REQUEST(SQI, CSqiClient, CSqiPdu_, CSqiRspRx_, __VA_ARGS__)

SQI_REQUESTS(SQI_DEFINE_REQUEST)
