// Receivers of asynchronous requests made from the answer routine of their kind. The user
// derives from the receiver of its request and implements Reply, which is called exactly once,
// on the transport thread, with 0 or the code that ended the request and, for a request with an
// output, the output (empty, or 0, on failure). After it the transport no longer touches the
// receiver, which may delete itself there.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspRx.h"

#include <cstdint>

// A request without an output, whose answer Read(0, answer) gives the result.
template <uint32_t (*Read)(uint32_t, CTriPdu*)> class TIfRspRx_Result : public CTriRspRx
{
public:
    using CTriRspRx::CTriRspRx;

    virtual void Reply(uint32_t Result) = 0;

    using CTriRspRx::ProcResult;
    void ProcResult(uint32_t Result) override { Reply(Result); }
    void ProcPdu(TQmfRef<CTriPdu> PduP) override { Reply(Read(0, PduP.Get())); }
};

// A request with one output, read by Read(0, answer, the endpoint's pool, &output).
template <typename OutT, uint32_t (*Read)(uint32_t, CTriPdu*, CQmfPool*, OutT*)>
class TIfRspRx_Value : public CTriRspRx
{
public:
    using CTriRspRx::CTriRspRx;

    virtual void Reply(uint32_t Result, OutT Value) = 0;

    using CTriRspRx::ProcResult;
    void ProcResult(uint32_t Result) override { Reply(Result, OutT{}); }
    void ProcPdu(TQmfRef<CTriPdu> PduP) override
    {
        OutT Value{};
        CQmfPool* PoolP = EndpointP() ? EndpointP()->PoolP().Get() : nullptr;
        const uint32_t Result = Read(0, PduP.Get(), PoolP, &Value);
        Reply(Result, Value);
    }
};
