// A protocol as the server kit serves it: its configuration, how incoming PDUs are received and
// the general response that carries a bare result code.
#pragma once

#include "Interface/IfPduSet.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriConfig.h"

#include <cstdint>
#include <functional>

struct CKitProtocol
{
    using NewPduFn = std::function<TQmfRef<CTriPdu>(CQmfPool* PoolP, uint32_t PduID,
                                                    uint32_t PduLen, uint32_t OdaLen)>;

    const TriConfig* ConfigP;
    // The receive PDU for an incoming envelope, or null to refuse it. Without one, PduSetP's
    // receive rules decide (CIfPduFactory).
    NewPduFn NewPdu;
    // The interface's table, when it has one: its receive rules and its general response.
    const CIfPduSet* PduSetP = nullptr;
    // The general response of a protocol without a table (one value, the result code); 0: none.
    uint32_t GeneralRspID = 0;
    // The code that answers a request nobody serves (CKitSession::AnswerUnsupported).
    uint32_t Unsupported = 0;
    // A PDU that is refused is received into a sink instead, so that the connection stays and a
    // request can still be answered.
    bool SinkRefused = false;

    uint32_t GeneralResponseID() const { return PduSetP ? PduSetP->GeneralRspID() : GeneralRspID; }
    const char* InterfaceP() const { return ConfigP->NameP; }
};
