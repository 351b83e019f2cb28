// Responders of the messaging interface: each answers one incoming request through the
// transport's responder, logging the answer under the request's name. CCmiRspTx_General answers
// the server's requests to a client; the others are the serving module's, answering a client's
// requests. Answer PDUs come from the pool given.
#pragma once

#include "Interface/CmiAliasData.h"
#include "Interface/CmiPdu.h"
#include "Interface/CmiRecords.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"

#include <cstdint>

// Counted: keep a reference to answer after the notification returns, from any thread; the
// last reference frees it. A responder dropped unanswered leaves the peer's request to its
// time-out. Every Respond is false, sending nothing, when the responder was answered before or
// the answer PDU could not be made. Each answer sent is logged as "-> Rsp(%u) %s (success)"
// (level 'i') for result 0 and "-> Rsp(%u) %s (result=%08X)" (level 'w') otherwise.
class CCmiRspTx : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // NameP (the request's log name) must outlive the responder.
    CCmiRspTx(TQmfRef<CQmfPool> PoolP, CTriRspTx* RspP, const char* NameP);

    // The general answer (0x4080) carrying Result.
    bool Respond(uint32_t Result);

    CTriRspTx* RspTxP() const { return m_RspP; }
    CQmfPool* PoolP() const { return m_PoolP; }
    const char* NameP() const { return m_NameP; }

protected:
    // Sends PduP, an answer carrying Result, and logs it.
    bool Send(TQmfRef<CTriPdu> PduP, uint32_t Result);
    // The answer PDU made from the pool with the fields, DummyArg and the current tick; null
    // when the pool refuses.
    template <typename PduT, typename... Args> TQmfRef<CTriPdu> NewAnswer(const Args&... Fields);

private:
    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CTriRspTx> m_RspP;
    const char* m_NameP;
};

// The answer of a client to the server's requests.
class CCmiRspTx_General : public CCmiRspTx
{
public:
    using CCmiRspTx::CCmiRspTx;
};

// Serving side: Respond(Result) sends the general answer; Respond(value) the answer of the
// request's kind.

// The answer with one record: message key (0x4084), device alias (0x4081), location (0x4082).
template <typename AnswerT, typename T> class TCmiRspTx_Item : public CCmiRspTx
{
public:
    using CCmiRspTx::CCmiRspTx;
    using CCmiRspTx::Respond;
    bool Respond(const T& Value);
};

using CCmiRspTx_MsgKey = TCmiRspTx_Item<CCmiPdu_RspMsgKey, CmiMessageKey>;
using CCmiRspTx_DevAlias = TCmiRspTx_Item<CCmiPdu_RspDevAlias, CmiAlias>;
using CCmiRspTx_Location = TCmiRspTx_Item<CCmiPdu_RspLocation, CmiLocation>;

// The cookie answer (0x4083), carrying a result and the cookie.
class CCmiRspTx_Cookie : public CCmiRspTx
{
public:
    using CCmiRspTx::CCmiRspTx;
    using CCmiRspTx::Respond;
    bool Respond(uint32_t Result, uint32_t Cookie);
};

// The alias-info answer (0x4086): result 0 with the alias data, encoded here, as data. False
// for data that does not encode (its length is not its layout's).
class CCmiRspTx_AliasInfo : public CCmiRspTx
{
public:
    using CCmiRspTx::CCmiRspTx;
    using CCmiRspTx::Respond;
    bool Respond(TQmfRef<CmiAliasData> DataP);
};
