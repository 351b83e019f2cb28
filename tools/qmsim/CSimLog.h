// CSimLog: the simulator's log file, written through the library's log task into ordinary-file
// storage in the data directory.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

#include <memory>
#include <string>

class CQmfDiskFilesystem;
class CQmfLogTask;
class CQmfLogger;
class CQmfTime;

class CSimLog
{
public:
    static constexpr const char* FileNameP = "qmsim.log";

    // Opens Dir/qmsim.log, created with the library's default log size when missing (the
    // environment variable QuillmorLogSizeKb changes it). ACE must be started. Throws
    // std::runtime_error when the file cannot be used.
    explicit CSimLog(const std::string& Dir);
    ~CSimLog();
    CSimLog(const CSimLog&) = delete;
    CSimLog& operator=(const CSimLog&) = delete;

    // What the transport and the sessions log into.
    TQmfRef<CQmfLogSink> SinkP() const;
    void Write(char Level, const std::string& Text);
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::unique_ptr<CQmfDiskFilesystem> m_FsP;
    TQmfRef<CQmfTime> m_TimeP;
    TQmfRef<CQmfLogTask> m_TaskP;
    TQmfRef<CQmfLogger> m_LoggerP;
};
