// The messaging requests: both forms of every row of CmiRequests.h, and the synchronous
// transaction of each answer kind.
#include "Interface/CCmiClient.h"

#include "Interface/CmiAnswer.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

// The output a synchronous form hands to the reading of its answer.
#define CMI_SYNC_OUT_General
// The comma belongs to the expansion: the General kind expands to nothing, so its call has two
// arguments and selects the GenXact overload without an output.
#define CMI_SYNC_OUT_Cookie , OutP
#define CMI_SYNC_OUT_Location , OutP
#define CMI_SYNC_OUT_DevAlias , OutP
#define CMI_SYNC_OUT_AliasInfo , OutP
#define CMI_SYNC_OUT_MsgKey , OutP

// Declares PduP, the row's request PDU with its data and log text (null when the pool refuses).
#define CMI_REQUEST_PDU(Pdu, F, Data, Log)                                                         \
    TQmfRef<CTriPdu> PduP = WithData(NewOut<CCmiPdu_##Pdu> F, Data);                               \
    if (PduP) PduP->LogMsg Log;

// Each row gives two overloads of Op that build the same PDU. For kind Cookie the synchronous body
// ends in GenXact(ID, PduP, OutP); the other form returns nothing, and its outcome reaches RspP. A
// null PduP is passed on untested, because Xact and Post turn it into MemAllocFail.
#define CMI_DEFINE_REQUEST(Op, Kind, Pdu, N, P, F, Data, Log)                                      \
    uint32_t CCmiClient::Op(CMI_SYNC_PARAMS_##Kind(N, P))                                          \
    {                                                                                              \
        CMI_REQUEST_PDU(Pdu, F, Data, Log)                                                         \
        return GenXact(CCmiPdu_##Pdu::ID, PduP CMI_SYNC_OUT_##Kind);                               \
    }                                                                                              \
    void CCmiClient::Op(QM_IF_PARAMS_THEN(N, P) CCmiRspRx_##Kind* RspP)                            \
    {                                                                                              \
        CMI_REQUEST_PDU(Pdu, F, Data, Log)                                                         \
        Post(IfLog::Quiet, CCmiPdu_##Pdu::ID, PduP, RspP);                                         \
    }

// Either argument may be null: without data the PDU goes out bare, and a PDU that could not be
// allocated stays null for the caller to pass on.
TQmfRef<CTriPdu> CCmiClient::WithData(TQmfRef<CTriPdu> PduP, TQmfRef<CTriOda> DataP)
{
    if (PduP && DataP) PduP->Attach(DataP, false);
    return PduP;
}

uint32_t CCmiClient::GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    return CmiAnswer(XactResult, RspP);
}

// The type of OutP selects the CmiAnswer overload, and with it the answer class that is accepted.
template <typename T> uint32_t CCmiClient::GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP, T* OutP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    return CmiAnswer(XactResult, RspP, OutP);
}

// Being no template, this overload is preferred to the one above for alias info, which needs
// decoding as well.
uint32_t CCmiClient::GenXact(uint32_t PduID, TQmfRef<CTriPdu> PduP, TQmfRef<CmiAliasData>* DataP)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = Xact(PduP, PduID, &RspP);
    // The answer is held here until it has been decoded, so a failure leaves the caller's *DataP
    // as it was.
    TQmfRef<CmiAliasData> NewP;
    if (const uint32_t Result = CmiAnswer(XactResult, RspP, PoolP(), &NewP)) return Result;
    if (!NewP->Decode()) return TriRc::OdaCorrupt;
    *DataP = NewP;
    return 0;
}

CMI_REQUESTS(CMI_DEFINE_REQUEST)
