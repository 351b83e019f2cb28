// What an actor's reactor has in hand, published by the actor's thread as it changes, for
// readers on any thread.
#pragma once

#include <atomic>
#include <cstdint>

struct QmfReactorLoad
{
    // Handles watched, and millisecond timers set.
    std::atomic<uint32_t> Handles{0};
    std::atomic<uint32_t> Timers{0};
};
