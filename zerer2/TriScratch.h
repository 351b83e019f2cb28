// The scratch pad a PDU is encoded with on transmission.
#pragma once

#include <cstdint>

struct TriScratchPad
{
    uint8_t* DataP;
    uint32_t Size;
};

// On the transport thread the task's work area; on any other thread (tests, tools driving a
// stream themselves) a buffer of the same size owned by that thread.
TriScratchPad TriScratch();
