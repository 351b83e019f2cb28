// CToolLog: qmcli's own log, written through the library's log task into a log file, when the
// --log-file option asks for one.
#pragma once

#include "Qmf/TQmfRef.h"

#include <memory>
#include <string>

class CLogFileAccess;
class CQmfLogTask;
class CQmfLogger;
class CQmfTime;

class CToolLog
{
public:
    CToolLog();
    ~CToolLog();
    CToolLog(const CToolLog&) = delete;
    CToolLog& operator=(const CToolLog&) = delete;

    // Opens the log file Path, created with the library's default size when missing; an existing
    // log file keeps its size and records. Throws CCliError for a file that exists but is not a
    // log file, which is left as it is.
    void Open(const std::string& Path);
    // One line; nothing when no log is open.
    void Write(char Level, const std::string& Text);
    // Writes what is queued and closes the log.
    void Close();

private:
    bool m_AceStarted = false;
    std::unique_ptr<CLogFileAccess> m_FileP;
    TQmfRef<CQmfTime> m_TimeP;
    TQmfRef<CQmfLogTask> m_TaskP;
    TQmfRef<CQmfLogger> m_LoggerP;
};
