// ACE's own log output (ACE_ERROR, ACE_DEBUG and ACE's internal messages) routed into the
// transport's log while the task runs (not installed).
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

// From now on ACE's lines go to LoggerP (with a null one, to standard error as before), each
// without a leading source location.
void TriAceLogTo(TQmfRef<CQmfLogSink> LoggerP);
// ACE logs to standard error again, as before TriAceLogTo.
void TriAceLogRestore();

// A line of ACE's as the log gets it: trailing line ends and a leading "FILE.cpp:LINE: " cut.
// Exposed for its tests.
void TriAceLogLine(const char* TextP, char* OutP, size_t OutSize);
