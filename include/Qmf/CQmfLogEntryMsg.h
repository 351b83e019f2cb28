// The command that carries a log entry to the log task's thread.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/CQmfLogEntry.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/TQmfRef.h"

// Allocated from the log task's pool; holds the logger and the entry until it has run.
class CQmfLogEntryMsg : public CQmfCommand
{
public:
    CQmfLogEntryMsg(const TQmfRef<CQmfLogger>& LoggerP, const TQmfRef<CQmfLogEntry>& EntryP)
        : m_LoggerP(LoggerP), m_EntryP(EntryP)
    {
    }

    void Execute() override { m_LoggerP->LogEvent(m_EntryP); }

private:
    TQmfRef<CQmfLogger> m_LoggerP;
    TQmfRef<CQmfLogEntry> m_EntryP;
};
