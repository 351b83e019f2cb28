// Work that the server kit does a while later on the transport thread: answers and frames held
// back on purpose.
#pragma once

#include <cstdint>
#include <functional>

// Transport thread: runs Fn on the transport thread after Ms milliseconds. When the task ends
// first, Fn is dropped unrun.
void KitRunLater(uint32_t Ms, std::function<void()> Fn);
