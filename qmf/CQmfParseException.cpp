// Logging of configuration-file errors.
#include "Qmf/CQmfParseException.h"

#include "Qmf/CQmfLogger.h"

// Logs the exception's text and file name, adding the line number unless it is QmfNoLine; without
// a logger it does nothing.
void CQmfParseException::LogEvent(CQmfLogger* LoggerP, char Type, const char* FileP) const
{
    if (!LoggerP) return;
    const char* NameP = FileP ? FileP : "";
    if (m_LineNum == QmfNoLine)
        LoggerP->LogEvent(Type, "%s in file %s", what(), NameP);
    else
        LoggerP->LogEvent(Type, "%s in line %u of file %s", what(), m_LineNum, NameP);
}
