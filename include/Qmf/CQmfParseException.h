// The exception of configuration files: a framework result code, its text and the line of the
// text form at which the error was found.
#pragma once

#include "Qmf/CQmfException.h"

#include <cstdint>

constexpr uint32_t QmfNoLine = 0xFFFFFFFF;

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

private:
    uint32_t m_LineNum;
};
