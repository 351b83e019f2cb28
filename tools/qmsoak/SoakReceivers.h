// Receivers that end their soak slot with the code their reply carries, for the receiver
// kinds whose reply is a code alone or a code and a value.
#pragma once

#include "ZerER/CTriEndpoint.h"
#include "qmsoak/CSoakLine.h"

#include <cstdint>

template <typename RxT> class TSoakRx : public RxT
{
public:
    TSoakRx(CTriEndpoint* EndpointP, CSoakSlot* SlotP) : RxT(EndpointP, "soak"), m_SlotP(SlotP) {}

protected:
    CSoakSlot* m_SlotP;
};

// Reply(Result).
template <typename RxT> class TSoakResultRx : public TSoakRx<RxT>
{
public:
    using TSoakRx<RxT>::TSoakRx;
    void Reply(uint32_t Result) override { this->m_SlotP->End(Result); }
};

// Reply(Result, Value); the value of the last success stays for the requests that follow.
template <typename RxT, typename OutT> class TSoakValueRx : public TSoakRx<RxT>
{
public:
    using TSoakRx<RxT>::TSoakRx;
    void Reply(uint32_t Result, OutT Value) override
    {
        if (Result == 0) m_Last = Value;
        this->m_SlotP->End(Result);
    }
    OutT m_Last{};
};
