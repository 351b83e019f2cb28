// The exception of configuration files: a framework result code, its text and the line of the
// text form at which the error was found.
#pragma once

#include "Qmf/CQmfException.h"

#include <cstdint>

constexpr uint32_t QmfNoLine = 0xFFFFFFFF;

class CQmfLogger;

class CQmfParseException : public CQmfException
{
public:
    // WhyP must be a literal or otherwise outlive the exception. QmfNoLine marks file and image
    // errors, to which no line applies.
    CQmfParseException(uint32_t Result, const char* WhyP, uint32_t LineNum = QmfNoLine) noexcept
        : CQmfException(Result, WhyP), m_LineNum(LineNum)
    {
    }

    uint32_t LineNum() const noexcept { return m_LineNum; }

    // Logs the error at level Type as "<text> in line <n> of file <name>", or without the line
    // part when no line applies. A null logger logs nothing.
    void LogEvent(CQmfLogger* LoggerP, char Type, const char* FileP) const;

private:
    uint32_t m_LineNum;
};
