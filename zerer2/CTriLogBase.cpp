// The line writer shared by the transport's log destinations.
#include "ZerER/CTriLogBase.h"

#include "Qmf/CQmfLogSink.h"

#include <cstdio>

void CTriLogBase::WriteLine(CQmfLogSink* TopicP, CQmfLogSink* MainP, const char* PrefixP,
                            char Level, const char* FmtP, va_list Args)
{
    if (!TopicP && !(Level == 'e' && MainP)) return;
    char Line[LineSize];
    const int Head = std::snprintf(Line, sizeof Line, "%s", PrefixP);
    if (Head >= 0 && size_t(Head) < sizeof Line)
        std::vsnprintf(Line + Head, sizeof Line - size_t(Head), FmtP, Args);
    if (TopicP) TopicP->LogText(Level, Line);
    if (Level == 'e' && MainP) MainP->LogText(Level, Line);
}
