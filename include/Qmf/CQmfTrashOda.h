// The sink for received out-of-line data that nobody wants: it is read into a fixed 16-byte area
// piece by piece and dropped.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

class CQmfTrashOda : public CTriOda, public CQmfPoolObj
{
public:
    static constexpr uint32_t AreaSize = 16;

    uint8_t* DataP() const override { return const_cast<uint8_t*>(m_Area); }
    uint32_t Used() const override { return AreaSize; }
    uint32_t Size() const override { return AreaSize; }

private:
    uint8_t m_Area[AreaSize] = {};
};
