// The log destination of transport objects: endpoints and port services implement it, and the
// PDU, handler and wheel code write their lines through it.
#pragma once

#include <cstdarg>

// Level is one character: 'i' information, 'w' warning, 'e' error. An implementation puts its own
// name in front of the line and hands it to its loggers; the line never needs a newline.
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
    CTriLogBase() = default;
    CTriLogBase(const CTriLogBase&) = default;
    CTriLogBase& operator=(const CTriLogBase&) = default;
    virtual ~CTriLogBase() = default;
};
