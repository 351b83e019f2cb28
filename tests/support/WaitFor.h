// Waiting on a condition with a deadline, for tests of threaded code.
#pragma once

#include <chrono>
#include <thread>

// Polls Cond every millisecond until it holds (true) or the deadline passes (false).
template <typename Cond>
bool WaitFor(Cond&& Condition, std::chrono::milliseconds Deadline = std::chrono::seconds(10))
{
    const auto End = std::chrono::steady_clock::now() + Deadline;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() >= End) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
