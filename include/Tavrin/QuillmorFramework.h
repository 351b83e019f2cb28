// Start and stop of the library's shared machinery (the transport task and its threads).
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// StartFramework() before the first client is created, StopFramework() after the last one is
// disposed. Results are the native 32-bit codes, 0 for success.
class QuillmorFramework
{
public:
    QuillmorFramework() = default;

    // Starts the transport task; a second call while started changes nothing and returns 0.
    static int64_t StartFramework();
    // Runs the commands still queued to the task, then stops and destroys it.
    static int64_t StopFramework();
    // Clients that exist now, connected or not.
    static int64_t ClientCount();
    static int64_t GetCompatibilityNumber();
};

} // namespace Tavrin::QuillmorDotNet
