// A transport log destination that records each line with its level, for tests of what code
// logs on the transport thread.
#pragma once

#include "ZerER/CTriLogBase.h"

#include <cstdio>
#include <string>
#include <vector>

namespace QmTest {

// Lines are recorded as the level character, a blank and the text.
class CRecordingTriLog : public CTriLogBase
{
public:
    void LogEventV(char Level, const char* FmtP, va_list Args) override
    {
        char Line[600];
        std::vsnprintf(Line, sizeof Line, FmtP, Args);
        Lines.push_back(std::string(1, Level) + " " + Line);
    }
    std::vector<std::string> Lines;
};

} // namespace QmTest
