// The sink for incoming PDUs that nobody can use: the first bytes of the body land in a 16-byte
// area and the rest is dropped.
#pragma once

#include "Qmf/QmfPduImages.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

// Identifier 0, type 3; allocated from the general heap. Truncatable, so the transport reads a
// body of any length into it.
class CQmfTrashPdu : public CTriPdu
{
public:
    static constexpr uint32_t AreaSize = 16;

    CQmfTrashPdu();

    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Area + QmfPduEnvReserve; }

private:
    uint8_t m_Area[QmfPduEnvReserve + AreaSize] = {};
};
