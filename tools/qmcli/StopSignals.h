// CStopSignals: while one lives, SIGINT and SIGTERM end the command that runs (a watch, a
// follow) instead of the program; the command checks QmcliStopRequested() as it goes.
#pragma once

#include <signal.h>

class CStopSignals
{
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    struct sigaction m_OldInt = {};
    struct sigaction m_OldTerm = {};
};

// Whether a signal asked the command to end since the last CStopSignals was made.
bool QmcliStopRequested();
