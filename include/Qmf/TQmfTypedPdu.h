// Generic PDUs with their identifier and lifetime fixed: the classes interface PDU tables name.
// Send constructors take the fields, DummyArg and the transport's current tick NowTs; the PDU is
// due Lifetime seconds later (a lifetime of 0 sends deadline 0, no time-out). Receive
// constructors take the body length the peer announced.
#pragma once

#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

constexpr uint32_t QmfPduDeadline(uint32_t NowTs, uint32_t Lifetime)
{
    return Lifetime ? NowTs + Lifetime : 0;
}

// Body: one value; the second send constructor attaches out-of-line data (when OdaP is not null).
template <uint32_t PduIDv, uint32_t LifetimeV> class TQmfPdu_1Value : public CQmfPdu_1Value
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_1Value(uint32_t Value, DummyArg, uint32_t NowTs)
        : CQmfPdu_1Value(ID, QmfPduDeadline(NowTs, Lifetime), Value, DummyArg{})
    {
    }
    TQmfPdu_1Value(uint32_t Value, TQmfRef<CTriOda> OdaP, DummyArg, uint32_t NowTs)
        : TQmfPdu_1Value(Value, DummyArg{}, NowTs)
    {
        if (OdaP) Attach(OdaP, false);
    }
    explicit TQmfPdu_1Value(uint32_t Size) : CQmfPdu_1Value(ID, Size) {}
};

// Body: two values.
template <uint32_t PduIDv, uint32_t LifetimeV> class TQmfPdu_2Value : public CQmfPdu_2Value
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_2Value(uint32_t Value1, uint32_t Value2, DummyArg, uint32_t NowTs)
        : CQmfPdu_2Value(ID, QmfPduDeadline(NowTs, Lifetime), Value1, Value2)
    {
    }
    explicit TQmfPdu_2Value(uint32_t Size) : CQmfPdu_2Value(ID, Size) {}
};

// Body: a short string (at most 62 characters kept) and its flag.
template <uint32_t PduIDv, uint32_t LifetimeV> class TQmfPdu_String : public CQmfPdu_String
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_String(const char* StringP, uint8_t Flag, DummyArg, uint32_t NowTs)
        : CQmfPdu_String(ID, QmfPduDeadline(NowTs, Lifetime), Flag, StringP)
    {
    }
    explicit TQmfPdu_String(uint32_t Size) : CQmfPdu_String(ID, Size) {}
};

// Body: two short strings and flag 0.
template <uint32_t PduIDv, uint32_t LifetimeV> class TQmfPdu_2String : public CQmfPdu_2String
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_2String(const char* String1P, const char* String2P, DummyArg, uint32_t NowTs)
        : CQmfPdu_2String(ID, QmfPduDeadline(NowTs, Lifetime), 0, String1P, String2P)
    {
    }
    explicit TQmfPdu_2String(uint32_t Size) : CQmfPdu_2String(ID, Size) {}
};

// Body: a short string, its flag and a value.
template <uint32_t PduIDv, uint32_t LifetimeV>
class TQmfPdu_StringAndValue : public CQmfPdu_StringAndValue
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_StringAndValue(const char* StringP, uint8_t Flag, uint32_t Value, DummyArg,
                           uint32_t NowTs)
        : CQmfPdu_StringAndValue(ID, QmfPduDeadline(NowTs, Lifetime), Flag, Value, StringP)
    {
    }
    explicit TQmfPdu_StringAndValue(uint32_t Size) : CQmfPdu_StringAndValue(ID, Size) {}
};

// Body: a long string (at most 1022 characters kept), flag 0, and a value.
template <uint32_t PduIDv, uint32_t LifetimeV>
class TQmfPdu_LongStringAndValue : public CQmfPdu_LongStringAndValue
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TQmfPdu_LongStringAndValue(const char* StringP, uint32_t Value, DummyArg, uint32_t NowTs)
        : CQmfPdu_LongStringAndValue(ID, QmfPduDeadline(NowTs, Lifetime), 0, Value, StringP)
    {
    }
    explicit TQmfPdu_LongStringAndValue(uint32_t Size) : CQmfPdu_LongStringAndValue(ID, Size) {}
};
