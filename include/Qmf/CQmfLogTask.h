// The log task: the actor thread that writes every logger's records, and the registry of its
// loggers by name.
#pragma once

#include "Qmf/CQmfActor1.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <cstdint>
#include <map>
#include <string>

class CQmfFilesystem;
class CQmfLogger;
class CQmfTime;

// Made with new and held through TQmfRef; its thread runs from construction. Each logger holds
// a reference on the task, so the task outlives its loggers. The log entries and the messages
// that carry them come from one linear segment pool ("Log Task", 1024-byte buffers).
class CQmfLogTask : public CQmfActor1, public virtual CQmfVRefObj
{
public:
    static constexpr uint32_t MinQSpace = 4096;
    static constexpr uint32_t PoolBufSize = 1024;

    // Either file system may be null; QSpace (at least 4096) is the size of the entry pool;
    // TimeP must not be null and must outlive the task.
    CQmfLogTask(CQmfFilesystem* VFsP, CQmfFilesystem* NFsP, uint32_t QSpace, CQmfTime* TimeP);
    ~CQmfLogTask() override;

    // A logger writing the file NameP, of SizeInKBytes × 4 slots (0: QmfLogSizeKb's default),
    // through the non-volatile file system when NonVolatile is set or there is no volatile one.
    // Null when a logger of that name exists (names compare on their first 15 characters).
    // Hold the result in a TQmfRef at once: the task keeps no reference, and Logger() and
    // LogEvent() pass over a logger that nobody holds yet.
    CQmfLogger* CreateLogger(const char* NameP, const char* KeyTypeStringP, uint32_t SizeInKBytes,
                             bool NonVolatile);
    // Empty when there is none.
    TQmfRef<CQmfLogger> Logger(const char* NameP);
    // Forgets the logger of that name; the logger itself lives on while it is held.
    void RemoveLogger(const char* NameP);
    // Logs MessageP, as text, with level Severity to every logger of the task.
    void LogEvent(char Severity, const char* MessageP);

    // Returns once everything posted to the task before the call has been processed: 0, or
    // TriRc::Stopped when the task is not running.
    uint32_t Sync();

    CQmfTime* TimeP() const { return m_TimeP; }
    CQmfPool* PoolP() const { return m_PoolP; }

private:
    friend class CQmfLogger;
    using Guard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

    bool Register(CQmfLogger* LoggerP);
    void Unregister(CQmfLogger* LoggerP);
    // Drops a logger's reference on the task; when that is the last one and it is dropped on
    // the task's own thread, another thread ends the task.
    static void DropRef(TQmfRef<CQmfLogTask>& TaskP);

    CQmfFilesystem* m_VFsP;
    CQmfFilesystem* m_NFsP;
    TQmfRef<CQmfPool> m_PoolP;
    CQmfTime* m_TimeP;
    std::map<std::string, CQmfLogger*> m_Loggers; // holds no references
    ACE_Recursive_Thread_Mutex m_Mutex;
};
