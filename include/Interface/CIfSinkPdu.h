// The receive form of a PDU that has no class: it keeps the identifier it came with, takes a body
// of any length into a 16-byte area and drops the rest, so that the stream stays in step and a
// request can still be answered.
#pragma once

#include "Qmf/CQmfPdu.h"

#include <cstdint>

class CIfSinkPdu : public CQmfPdu
{
public:
    static constexpr uint32_t AreaSize = 16;

    explicit CIfSinkPdu(uint32_t PduID) : CQmfPdu(PduID, true)
    {
        EncSize(AreaSize);
        PduTrunc(true);
    }

    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Area + QmfPduEnvReserve; }

private:
    uint8_t m_Area[QmfPduEnvReserve + AreaSize] = {};
};

// The sink of a declared identifier that has no class (a table row of body IfBody::Sink), so
// that inbound dispatch can tell it by type. It keeps the identifier as received.
template <uint32_t PduIDv> class TIfSinkPdu : public CIfSinkPdu
{
public:
    static constexpr uint32_t ID = PduIDv;

    explicit TIfSinkPdu(uint32_t PduID) : CIfSinkPdu(PduID) {}
};
