// The native side of QuillmorFramework (not installed).
#pragma once

#include <cstdint>

class QuillmorFrameworkProxy
{
public:
    static uint32_t Start();
    static uint32_t Stop();
    static uint32_t ClientCount();
    static constexpr uint32_t CompatibilityNumber = 2;
};
