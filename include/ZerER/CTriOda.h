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
    // Bytes that may be read or written at DataP() (once received, see Backed); never less
    // than Used().
    virtual uint32_t Size() const = 0;

    // Data being received may get its memory as the bytes arrive, so that an announcement
    // alone holds little: of Size(), the bytes that have memory now. Whole from the start by
    // default.
    virtual uint32_t Backed() const { return Size(); }
    // Memory for at least Len bytes (at most Size()), keeping those written so far; DataP() may
    // move. False when the memory is refused.
    virtual bool Grow(uint32_t Len) { return Len <= Backed(); }

    // Received data starts with memory for this many bytes at most ...
    static constexpr uint32_t RxFirstStep = 64u << 10;
    // ... and grows, when Need bytes must fit, to four times what it has (at least Need, at
    // most Size), so that memory stays within four times the bytes received.
    static constexpr uint32_t RxStep(uint32_t Backed, uint32_t Need, uint32_t Size)
    {
        const uint64_t Four = uint64_t(Backed) * 4;
        const uint64_t Want = Four > Need ? Four : Need;
        return Want < Size ? uint32_t(Want) : Size;
    }
};
