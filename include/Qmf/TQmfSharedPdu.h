// Generic PDUs with their lifetime fixed and their identifier given with each PDU: one class for
// the identifiers of several operations that share a body (provisioning's reads of every table,
// say). Send constructors take the identifier, the fields, DummyArg and the transport's current
// tick NowTs; the PDU is due Lifetime seconds later (0: no time-out). Receive constructors take
// the identifier received and the body length the peer announced.
#pragma once

#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/TQmfRef.h"
#include "Qmf/TQmfTypedPdu.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

// Body: one value; the second send constructor attaches out-of-line data (when OdaP is not null).
template <uint32_t LifetimeV> class TQmfSharedPdu_1Value : public CQmfPdu_1Value
{
public:
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfSharedPdu_1Value(uint32_t PduID, uint32_t Value, DummyArg, uint32_t NowTs)
        : CQmfPdu_1Value(PduID, QmfPduDeadline(NowTs, Lifetime), Value, DummyArg{})
    {
    }
    TQmfSharedPdu_1Value(uint32_t PduID, uint32_t Value, TQmfRef<CTriOda> OdaP, DummyArg,
                         uint32_t NowTs)
        : TQmfSharedPdu_1Value(PduID, Value, DummyArg{}, NowTs)
    {
        if (OdaP) Attach(OdaP, false);
    }
    TQmfSharedPdu_1Value(uint32_t PduID, uint32_t Size) : CQmfPdu_1Value(PduID, Size) {}
};

// Body: two values.
template <uint32_t LifetimeV> class TQmfSharedPdu_2Value : public CQmfPdu_2Value
{
public:
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfSharedPdu_2Value(uint32_t PduID, uint32_t Value1, uint32_t Value2, DummyArg, uint32_t NowTs)
        : CQmfPdu_2Value(PduID, QmfPduDeadline(NowTs, Lifetime), Value1, Value2)
    {
    }
    TQmfSharedPdu_2Value(uint32_t PduID, uint32_t Size) : CQmfPdu_2Value(PduID, Size) {}
};

// Body: a short string (at most 62 characters kept) and its flag.
template <uint32_t LifetimeV> class TQmfSharedPdu_String : public CQmfPdu_String
{
public:
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfSharedPdu_String(uint32_t PduID, const char* StringP, uint8_t Flag, DummyArg,
                         uint32_t NowTs)
        : CQmfPdu_String(PduID, QmfPduDeadline(NowTs, Lifetime), Flag, StringP)
    {
    }
    TQmfSharedPdu_String(uint32_t PduID, uint32_t Size) : CQmfPdu_String(PduID, Size) {}
};
