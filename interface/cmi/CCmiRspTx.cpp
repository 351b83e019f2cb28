// Messaging responders: the answer PDU of each kind, logged and sent through the transport's
// responder.
#include "Interface/CCmiRspTx.h"

#include "ZerER/CTriEndpoint.h"
#include "ZerER/TriStart.h"

#include <new>

// Builds an answer PDU from the pool and sends it through the transport's responder. Each Respond
// form picks the PDU class and its fields, NewAnswer allocates it, and Send delivers and logs it.
// Failure at any of these steps comes back as false, and the log line is written only once the
// responder has accepted the PDU.
CCmiRspTx::CCmiRspTx(TQmfRef<CQmfPool> PoolP, CTriRspTx* RspP, const char* NameP)
    : m_PoolP(PoolP), m_RspP(RspP), m_NameP(NameP)
{
}

template <typename PduT, typename... Args>
TQmfRef<CTriPdu> CCmiRspTx::NewAnswer(const Args&... Fields)
{
    // Exhausted memory becomes a null PDU, which Send reports as false, so the Respond forms need
    // no handler of their own.
    try {
        return QmfPoolNew<PduT>(m_PoolP.Get(), Fields..., DummyArg{}, Tri_CurrentTime());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CCmiRspTx::Send(TQmfRef<CTriPdu> PduP, uint32_t Result)
{
    if (!PduP || !m_RspP || !m_RspP->Respond(PduP)) return false;
    // Result serves only the choice of log line here; the PDU already carries what the peer sees.
    if (CTriEndpoint* EndpointP = m_RspP->EndpointP()) {
        if (Result == 0)
            EndpointP->LogEvent('i', "-> Rsp(%u) %s (success)", m_RspP->SerN(), m_NameP);
        else
            EndpointP->LogEvent('w', "-> Rsp(%u) %s (result=%08X)", m_RspP->SerN(), m_NameP,
                                Result);
    }
    return true;
}

bool CCmiRspTx::Respond(uint32_t Result)
{
    return Send(NewAnswer<CCmiPdu_RspGeneral>(Result), Result);
}

template <typename AnswerT, typename T> bool TCmiRspTx_Item<AnswerT, T>::Respond(const T& Value)
{
    return Send(NewAnswer<AnswerT>(Value), 0);
}

template class TCmiRspTx_Item<CCmiPdu_RspMsgKey, CmiMessageKey>;
template class TCmiRspTx_Item<CCmiPdu_RspDevAlias, CmiAlias>;
template class TCmiRspTx_Item<CCmiPdu_RspLocation, CmiLocation>;

bool CCmiRspTx_Cookie::Respond(uint32_t Result, uint32_t Cookie)
{
    return Send(NewAnswer<CCmiPdu_RspCookie>(Result, Cookie), Result);
}

bool CCmiRspTx_AliasInfo::Respond(TQmfRef<CmiAliasData> DataP)
{
    // Encoding comes before the PDU is built, so that data which cannot be put into wire order is
    // never attached.
    if (!DataP || !DataP->GetOda() || !DataP->Encode()) return false;
    // The 0 is the result field, which CmiAnswer requires to be zero before it looks at the
    // attached data.
    TQmfRef<CTriPdu> PduP = NewAnswer<CCmiPdu_RspAliasInfo>(0u);
    if (PduP) PduP->Attach(DataP->GetOda(), false);
    return Send(PduP, 0);
}
