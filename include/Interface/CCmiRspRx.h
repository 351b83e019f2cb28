// Receivers of the asynchronous messaging requests. The user derives from the one of its request
// and implements ProcResult (the transaction failed, or its answer carried only a result) and,
// for a request with a value, Reply. Exactly one of them is called, on the transport thread,
// after which the transport no longer touches the receiver (it may delete itself there).
#pragma once

#include "Interface/CmiAliasData.h"
#include "Interface/CmiRecords.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriRspRx.h"

#include <cstdint>

class CTriEndpoint;

// What the receivers share: the endpoint's log, for the line each writes about its answer.
class CCmiRspRx : public CTriRspRx
{
public:
    using CTriRspRx::CTriRspRx;

protected:
    // The endpoint while logging is on, else null.
    CTriEndpoint* LogP() const { return UseLog() ? EndpointP() : nullptr; }
};

// Binds, server decode, set cookie, application id, service levels, subscription: the general
// answer's result goes to ProcResult (0 included); any other answer gives UnexpectedResponse.
class CCmiRspRx_General : public CCmiRspRx
{
public:
    using CCmiRspRx::CCmiRspRx;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// GetNewCookie: Reply(cookie) for a cookie answer with result 0, which logs
// "<- Rsp(%u) %s (Result: %08X, Cookie: %08X)" whatever its result; else ProcResult with the
// code (CmiAnswer).
class CCmiRspRx_Cookie : public CCmiRspRx
{
public:
    using CCmiRspRx::CCmiRspRx;
    virtual void Reply(uint32_t Cookie) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

// A request answered with one record: Reply(record) for its answer, logged
// "<- Rsp(%u) %s (...)" with the record (location: "(Lat:%f,Long:%f)", alias: "(%s)", message
// key: "(%d.%d)"); else ProcResult with the code (CmiAnswer).
template <typename T> class TCmiRspRx_Item : public CCmiRspRx
{
public:
    using CCmiRspRx::CCmiRspRx;
    virtual void Reply(const T& Value) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};

using CCmiRspRx_Location = TCmiRspRx_Item<CmiLocation>;
using CCmiRspRx_DevAlias = TCmiRspRx_Item<CmiAlias>;
using CCmiRspRx_MsgKey = TCmiRspRx_Item<CmiMessageKey>;

// GetAliasInfo: Reply(the alias data over the received buffer, not yet decoded: the receiver
// calls Decode), logged "<- Rsp(%u) %s (Addr: %d)"; an alias-info answer with a non-zero
// result logs "<- Rsp(%u) %s (result=%d)" and goes to ProcResult, as does every other failure
// (CmiAnswer). The data comes from the endpoint's pool.
class CCmiRspRx_AliasInfo : public CCmiRspRx
{
public:
    using CCmiRspRx::CCmiRspRx;
    virtual void Reply(TQmfRef<CmiAliasData> DataP) = 0;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;
};
