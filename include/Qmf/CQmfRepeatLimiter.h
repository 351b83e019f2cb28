// Repeated identical failure lines: the first goes out at once, the repeats within a window are
// counted and go out as one summary line when the window ends.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A line is identified by its target (a sink, a stream), its level and its key text. A line
// seen for the first time, or again after a window without repeats, goes out at once; repeats
// within WindowMs of the window's start are only counted. When the window has ended (at the
// next repeat, or at Flush) the count goes out as "<key> repeated N times in the last S s" and
// a new window starts, so that a steady flood yields one summary per window. Safe on any
// thread; lines are handed to their emitters outside the lock.
class CQmfRepeatLimiter
{
public:
    using Emitter = std::function<void(const char* TextP)>;
    using Clock = std::function<uint64_t()>; // milliseconds, monotonic

    static constexpr uint32_t DefaultWindowMs = 10000;
    // Distinct lines followed at once; the oldest is summarised and forgotten to make room.
    static constexpr size_t Slots = 64;

    // Without a clock, the monotonic clock.
    explicit CQmfRepeatLimiter(uint32_t WindowMs = DefaultWindowMs, Clock NowMs = {});
    CQmfRepeatLimiter(const CQmfRepeatLimiter&) = delete;
    CQmfRepeatLimiter& operator=(const CQmfRepeatLimiter&) = delete;

    // LineP goes to Emit when it is not a repeat; Emit is kept for the summary of its repeats.
    // KeyP names the line in the summary (LineP without its varying part, such as a peer's
    // address); null: the line itself.
    void Submit(const void* TargetP, char Level, const char* LineP, Emitter Emit,
                const char* KeyP = nullptr);
    // Summaries of the windows that have ended; lines without repeats are forgotten.
    void Flush();
    // Forgets the lines of TargetP and their emitters (with what they hold) without a summary:
    // an object that logs to a sink calls it as it goes, so that no sink outlives its users.
    void Forget(const void* TargetP);
    // Tests drive time; an empty clock restores the monotonic clock.
    void SetClock(Clock NowMs);

    // "<Key> repeated <Count> times in the last <Seconds> s".
    static std::string Summary(std::string_view Key, uint32_t Count, uint64_t Ms);

private:
    struct Slot
    {
        const void* TargetP = nullptr;
        char Level = 0;
        std::string Key;
        uint64_t StartMs = 0;
        uint32_t Count = 0;
        Emitter Emit;
    };
    using Pending = std::vector<std::pair<Emitter, std::string>>;

    uint64_t Now() const;
    // Queues the summary of S's window at NowMs when it has repeats; true when it had.
    bool EndWindow(Slot& S, uint64_t NowMs, Pending& Out);
    Slot& Room(uint64_t NowMs, Pending& Out);

    mutable std::mutex m_Mutex;
    uint32_t m_WindowMs;
    Clock m_Clock;
    std::vector<Slot> m_Slots;
};

// The process's limiter: the framework's lines to standard error and the transport's warnings
// and errors. The transport task flushes it at every tick.
CQmfRepeatLimiter& QmfRepeatLimiter();

// Writes a line formatted like printf (ending in a newline) to standard error through the
// process's limiter.
void QmfErrorLine(const char* FmtP, ...) __attribute__((format(printf, 1, 2)));
