// Out-of-line data: the variable-length payload the transport carries behind a PDU body.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <cstdint>

class CTriOda : public virtual CQmfVRefObj
{
public:
    // First byte of the data.
    virtual uint8_t* DataP() const = 0;
    // Meaningful bytes: what the transport announces and sends.
    virtual uint32_t Used() const = 0;
    // Bytes that may be read or written at DataP(); never less than Used().
    virtual uint32_t Size() const = 0;
};
