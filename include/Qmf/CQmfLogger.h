// A named logger: formats lines into entries and has the log task write them into its ring file
// and pass them to its filters.
#pragma once

#include "Qmf/CQmfLogEntry.h"
#include "Qmf/CQmfLogFile.h"
#include "Qmf/CQmfLogFilter.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/QmfLogRow.h"
#include "Qmf/TQmfRef.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <mutex>

class CQmfFilesystem;
class CQmfLogTask;

// Made by CQmfLogTask::CreateLogger and held through TQmfRef. Lines may be logged on any thread:
// off the task's thread they are posted to it, so the file and the filters are only touched
// there, one entry at a time, in posting order.
class CQmfLogger : public CQmfLogSink
{
public:
    // Opens (or creates) the file NameP of Size slots through FilesystemP, which may be null (then
    // nothing is stored); keeps the first 15 characters of the name and registers under them.
    CQmfLogger(CQmfLogTask* TaskP, CQmfFilesystem* FilesystemP, const char* NameP, uint32_t Size,
               const char* KeyTypeStringP);
    ~CQmfLogger() override;
    CQmfLogger(const CQmfLogger&) = delete;
    CQmfLogger& operator=(const CQmfLogger&) = delete;

    // Formats one line (cut to 233 characters) and logs it; false when the task's pool has no
    // room for an entry (the line is lost).
    bool LogEvent(char Level, const char* FormatP, ...) __attribute__((format(printf, 3, 4)));
    bool VLogEvent(char Level, const char* FormatP, va_list Args)
        __attribute__((format(printf, 3, 0)));
    // Logs TextP as it stands (no formatting), cut to 233 characters.
    bool LogText(char Level, const char* TextP) override;

    // A new entry from the task's pool with time base and time stamp set; empty when the pool
    // refuses.
    TQmfRef<CQmfLogEntry> NewEntryP();
    // Writes a filled entry to the file and the filters, on the task's thread.
    void LogEvent(TQmfRef<CQmfLogEntry> EntryP);

    // Entries whose subject value for KeyType is KeyVal go to FilterP, on the task's thread;
    // filters are visited in ascending order of Number. False when Number is taken, or when
    // called from inside a filter of this logger. FilterP must stay valid until RemoveFilter
    // returns.
    bool AddFilter(uint32_t Number, CQmfLogFilter* FilterP, char KeyType, uint32_t KeyVal);
    bool RemoveFilter(uint32_t Number);

    const char* NameP() const { return m_Name; }
    bool InMyThread() const;
    CQmfLogTask* TaskP() const { return m_TaskP; }

private:
    bool Submit(const TQmfRef<CQmfLogEntry>& EntryP);
    void Process(const TQmfRef<CQmfLogEntry>& EntryP);
    bool InFilter() const;

    TQmfRef<CQmfLogTask> m_TaskP;
    char m_Name[16];
    char m_KeyTypes[QmfLogKeyCount];
    CQmfLogFile m_File;
    std::mutex m_FilterMutex;
    std::map<uint32_t, CQmfLogFilterMatch> m_Filters;
    bool m_InFilter = false; // the task's thread is visiting the filters
};
