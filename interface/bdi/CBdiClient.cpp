// The billing data client: construction, the answer to the server's requests, and both forms
// of every row of BdiRequests.h.
#include "Interface/CBdiClient.h"

#include "Qmf/QmfResultCodes.h"

namespace {

// Makes a fresh pool for a client whose creator supplies none; MemAlloc is passed through as it
// is.
TQmfRef<CQmfPool> ClientPool(uint32_t MemAlloc)
{
    return QmfCreateMallocPool(MemAlloc, false, "Bdi Client");
}

} // namespace

const TriConfig& CBdiClient::_BdiConfig = TriConfigs::Bdi;

CBdiClient::CBdiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : CBdiClient(ClientPool(DefaultMemAlloc), TopicLoggerP, MainLoggerP)
{
}

CBdiClient::CBdiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CBdiClient(ClientPool(MemAlloc), TopicLoggerP, MainLoggerP)
{
}

// The other two constructors end here. A null PoolP is replaced by a pool made with
// DefaultMemAlloc before the base class is constructed.
CBdiClient::CBdiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP)
    : CIfClient(&_BdiConfig, PoolP ? PoolP : ClientPool(DefaultMemAlloc), TopicLoggerP, MainLoggerP,
                BdiPdus())
{
}

// No request is carried out here: the PDU is ignored, and when there is something to answer
// through, the answer is BadPduId.
void CBdiClient::Notify_Req(TQmfRef<CTriPdu>, CTriRspTx* RspP, bool)
{
    if (RspP) AnswerGeneral(RspP, TriRc::BadPduId);
}

// Fixes the class and the name prefixes, so that a row carries only what differs between requests.
#define BDI_DEFINE_REQUEST(...)                                                                    \
    QM_IF_DEFINE_NAMED_REQUEST(BDI, CBdiClient, CBdiPdu_, CBdiRspRx_, __VA_ARGS__)

BDI_REQUESTS(BDI_DEFINE_REQUEST)
