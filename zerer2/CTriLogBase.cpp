// The line writer shared by the transport's log destinations.
#include "ZerER/CTriLogBase.h"

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/TQmfRef.h"

#include <cstdio>
#include <string>

void CTriLogBase::WriteLine(CQmfLogSink* TopicP, CQmfLogSink* MainP, const char* PrefixP,
                            char Level, const char* FmtP, va_list Args) const
{
    if (!TopicP && !(Level == 'e' && MainP)) return;
    char Line[LineSize];
    const int Head = std::snprintf(Line, sizeof Line, "%s", PrefixP);
    if (Head >= 0 && size_t(Head) < sizeof Line)
        std::vsnprintf(Line + Head, sizeof Line - size_t(Head), FmtP, Args);
    PutLine(TopicP, MainP, Level, Line, std::char_traits<char>::length(Line));
}

void CTriLogBase::ForgetRepeats() const
{
    QmfRepeatLimiter().Forget(this);
}

void CTriLogBase::PutLine(CQmfLogSink* TopicP, CQmfLogSink* MainP, char Level, const char* LineP,
                          size_t KeyLen) const
{
    if (!TopicP && !(Level == 'e' && MainP)) return;
    if (Level != 'w' && Level != 'e') {
        if (TopicP) TopicP->LogText(Level, LineP);
        return;
    }
    // The summary of repeats may come later, on another thread: the sinks are held for it until
    // this object forgets its lines.
    TQmfRef<CQmfLogSink> TopicRefP(TopicP);
    TQmfRef<CQmfLogSink> MainRefP(Level == 'e' ? MainP : nullptr);
    const std::string Key(LineP, KeyLen);
    QmfRepeatLimiter().Submit(
        this, Level, LineP,
        [TopicRefP, MainRefP, Level](const char* TextP) {
            if (TopicRefP) TopicRefP->LogText(Level, TextP);
            if (MainRefP) MainRefP->LogText(Level, TextP);
        },
        Key.c_str());
}
