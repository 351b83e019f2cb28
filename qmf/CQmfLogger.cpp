// Loggers: formatting lines into pooled entries, handing them to the log task's thread, and
// writing them there to the file and the filters.
#include "Qmf/CQmfLogger.h"

#include "Qmf/CQmfLogEntryMsg.h"
#include "Qmf/CQmfLogTask.h"
#include "Qmf/CQmfTime.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Constructs a T in a block of the pool; null (after the pool's own message) when it refuses.
template <typename T, typename... Args> T* NewInPool(CQmfPool* PoolP, Args&&... ArgsV)
{
    void* MemP = PoolP->Malloc(sizeof(T));
    return MemP ? ::new (MemP) T(std::forward<Args>(ArgsV)...) : nullptr;
}

uint32_t Kept(size_t Len)
{
    return static_cast<uint32_t>(Len < QmfLogMaxText ? Len : QmfLogMaxText);
}

} // namespace

CQmfLogger::CQmfLogger(CQmfLogTask* TaskP, CQmfFilesystem* FilesystemP, const char* NameP,
                       uint32_t Size, const char* KeyTypeStringP)
    : m_TaskP(TaskP),
      m_File(NameP, FilesystemP, TaskP ? TaskP->TimeP() : nullptr, Size, KeyTypeStringP)
{
    QMF_ASSERT(TaskP != nullptr);
    QmfStrNCpy(m_Name, NameP, sizeof m_Name);
    std::memcpy(m_KeyTypes, m_File.KeyTypeP(), sizeof m_KeyTypes);
    m_TaskP->Register(this);
}

CQmfLogger::~CQmfLogger()
{
    m_TaskP->Unregister(this);
    CQmfLogTask::DropRef(m_TaskP);
}

bool CQmfLogger::InMyThread() const
{
    return m_TaskP->InMyThread();
}

TQmfRef<CQmfLogEntry> CQmfLogger::NewEntryP()
{
    CQmfLogEntry* EntryP = NewInPool<CQmfLogEntry>(m_TaskP->PoolP());
    if (!EntryP) return {};
    EntryP->Row().Timebase = QmfLogTimebase;
    EntryP->Row().Timestamp = static_cast<uint32_t>(m_TaskP->TimeP()->CurrentTime().sec());
    return EntryP;
}

bool CQmfLogger::LogEvent(char Level, const char* FormatP, ...)
{
    va_list Args;
    va_start(Args, FormatP);
    const bool Logged = VLogEvent(Level, FormatP, Args);
    va_end(Args);
    return Logged;
}

bool CQmfLogger::VLogEvent(char Level, const char* FormatP, va_list Args)
{
    TQmfRef<CQmfLogEntry> EntryP = NewEntryP();
    if (!EntryP) return false;
    QmfLogRow& Row = EntryP->Row();
    Row.Level = Level;
    const int Len = FormatP ? std::vsnprintf(Row.Text, sizeof Row.Text, FormatP, Args) : 0;
    if (Len <= 0) Row.Text[0] = '\0';
    EntryP->EntryLen(Len < 0 ? 0 : Kept(size_t(Len)));
    return Submit(EntryP);
}

bool CQmfLogger::LogText(char Level, const char* TextP)
{
    TQmfRef<CQmfLogEntry> EntryP = NewEntryP();
    if (!EntryP) return false;
    QmfLogRow& Row = EntryP->Row();
    Row.Level = Level;
    EntryP->EntryLen(static_cast<uint32_t>(QmfStrNCpy(Row.Text, TextP, sizeof Row.Text)));
    return Submit(EntryP);
}

void CQmfLogger::LogEvent(TQmfRef<CQmfLogEntry> EntryP)
{
    Submit(EntryP);
}

// False when the entry is lost: no message could carry it to the task, or the task has stopped.
// The formatting calls report this to their callers rather than claiming the line was logged.
bool CQmfLogger::Submit(const TQmfRef<CQmfLogEntry>& EntryP)
{
    if (!EntryP) return false;
    // An entry logged from inside a filter is queued behind the one being visited.
    if (InMyThread() && !m_InFilter) {
        Process(EntryP);
        return true;
    }
    CQmfLogEntryMsg* MsgP =
        NewInPool<CQmfLogEntryMsg>(m_TaskP->PoolP(), TQmfRef<CQmfLogger>(this), EntryP);
    return MsgP && m_TaskP->Qi(MsgP) == 0;
}

void CQmfLogger::Process(const TQmfRef<CQmfLogEntry>& EntryP)
{
    QmfLogRow& Row = EntryP->Row();
    EntryP->KeySet().Emit(Row.Subject, m_KeyTypes);
    m_File.LogEvent(EntryP->EntryLen(), Row);

    std::lock_guard<std::mutex> Lock(m_FilterMutex);
    struct Visit
    {
        bool& Flag;
        explicit Visit(bool& F) : Flag(F) { Flag = true; }
        ~Visit() { Flag = false; }
    } Visiting(m_InFilter);
    for (const auto& Entry : m_Filters)
        Entry.second.Match(EntryP);
}

bool CQmfLogger::InFilter() const
{
    return InMyThread() && m_InFilter;
}

bool CQmfLogger::AddFilter(uint32_t Number, CQmfLogFilter* FilterP, char KeyType, uint32_t KeyVal)
{
    if (!FilterP || InFilter()) return false;
    std::lock_guard<std::mutex> Lock(m_FilterMutex);
    return m_Filters.emplace(Number, CQmfLogFilterMatch(FilterP, m_KeyTypes, KeyType, KeyVal))
        .second;
}

bool CQmfLogger::RemoveFilter(uint32_t Number)
{
    if (InFilter()) return false;
    std::lock_guard<std::mutex> Lock(m_FilterMutex);
    return m_Filters.erase(Number) == 1;
}
