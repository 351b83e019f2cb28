// The provisioning client: construction, and the server's requests, which the interface does
// not define.
#include "Interface/CDpiClient.h"

#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

namespace {

TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Dpi Client");
}

} // namespace

const TriConfig& CDpiClient::_DpiConfig = TriConfigs::Dpi;

CDpiClient::CDpiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CDpiClient(ClientPool(0), TopicLoggerP, MainLoggerP)
{
}

CDpiClient::CDpiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CDpiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

// A null PoolP is replaced by a new pool from ClientPool(0), which is also what the constructor
// without a pool argument passes.
CDpiClient::CDpiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_DpiConfig, PoolP ? PoolP : ClientPool(0), TopicLoggerP, MainLoggerP, DpiPdus())
{
}

// No request is carried out here. With a RspP the sender gets a general answer, RemoteCongestion
// or TransactionNotSupported; without one nothing is sent back.
void CDpiClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    // A request refused for congestion is not logged, as its identifier may well be a supported
    // one elsewhere and only load turned it away.
    if (!LocalCongestion) LogEvent('w', "Unsupported incoming Dpi PDU: 0x%x", PduP->PduID());
    if (RspP)
        AnswerGeneral(RspP,
                      LocalCongestion ? TriRc::RemoteCongestion : DpiRc::TransactionNotSupported);
}
