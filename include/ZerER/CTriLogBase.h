// The log destination of transport objects: endpoints and port services implement it, and the
// PDU, handler and wheel code write their lines through it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CQmfLogSink;

// Level is one character: 'i' information, 'w' warning, 'e' error. The caller gives the message
// only; an implementation formats it, puts its own name in front (an endpoint its key name) and
// hands the line to its loggers (an endpoint: the topic logger, and the main logger too for
// 'e'). Lines carry no newline. Called on the transport thread.
class CTriLogBase
{
public:
    void LogEvent(char Level, const char* FmtP, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list Args;
        va_start(Args, FmtP);
        LogEventV(Level, FmtP, Args);
        va_end(Args);
    }

    virtual void LogEventV(char Level, const char* FmtP, va_list Args) = 0;

protected:
    // Lines longer than this are cut.
    static constexpr uint32_t LineSize = 260;

    // Formats the line behind PrefixP and hands it to TopicP, and to MainP as well for 'e'.
    // Warnings and errors go through the process's repeat limiter (QmfRepeatLimiter), so that a
    // line a peer can provoke again and again through this object is written once and then
    // summarised.
    void WriteLine(CQmfLogSink* TopicP, CQmfLogSink* MainP, const char* PrefixP, char Level,
                   const char* FmtP, va_list Args) const __attribute__((format(printf, 6, 0)));
    // The finished line LineP; its first KeyLen characters name it for the repeat limiter (the
    // rest, such as a peer's address, may differ between repeats).
    void PutLine(CQmfLogSink* TopicP, CQmfLogSink* MainP, char Level, const char* LineP,
                 size_t KeyLen) const;
    // The repeat limiter forgets this object's lines, whose summaries would hold its sinks;
    // an implementation calls it as it goes.
    void ForgetRepeats() const;

    CTriLogBase() = default;
    CTriLogBase(const CTriLogBase&) = default;
    CTriLogBase& operator=(const CTriLogBase&) = default;
    virtual ~CTriLogBase() = default;
};
