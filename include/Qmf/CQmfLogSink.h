// The narrow logging interface through which framework code hands finished log lines on.
#pragma once

#include "Qmf/CQmfVRefObj.h"

// One line of text with a one-character level ('i' information, 'w' warning, 'e' error).
// Counted, so that holders keep it through TQmfRef.
class CQmfLogSink : public virtual CQmfVRefObj
{
public:
    virtual bool LogText(char Level, const char* TextP) = 0;
};
