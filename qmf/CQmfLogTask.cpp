// The log task: its entry pool, its thread, and the registry of its loggers.
#include "Qmf/CQmfLogTask.h"

#include "Qmf/CQmfLogEntryMsg.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfLogSize.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

static_assert(QmfPoolRound8(sizeof(CQmfLogEntry) + QmfPoolHeadSize) <= CQmfLogTask::PoolBufSize,
              "an entry fits one pool buffer");
static_assert(QmfPoolRound8(sizeof(CQmfLogEntryMsg) + QmfPoolHeadSize) <= CQmfLogTask::PoolBufSize,
              "a message fits one pool buffer");

constexpr size_t KeptNameLen = 15;

std::string KeptName(const char* NameP)
{
    return std::string(NameP, ::strnlen(NameP, KeptNameLen));
}

class CBarrierCmd : public CQmfSyncCmd
{
    uint32_t Run() override { return 0; }
};

} // namespace

CQmfLogTask::CQmfLogTask(CQmfFilesystem* VFsP, CQmfFilesystem* NFsP, uint32_t QSpace,
                         CQmfTime* TimeP)
    : CQmfActor1("LogTask"), m_VFsP(VFsP), m_NFsP(NFsP),
      m_PoolP(QmfCreateLinSegPool(PoolBufSize, QSpace < MinQSpace ? MinQSpace : QSpace, false,
                                  "Log Task")),
      m_TimeP(TimeP)
{
    QMF_ASSERT(TimeP != nullptr);
    Startup();
}

CQmfLogTask::~CQmfLogTask()
{
    // Entries still queued go back to the pool while it still exists.
    Shutdown(true);
}

CQmfLogger* CQmfLogTask::CreateLogger(const char* NameP, const char* KeyTypeStringP,
                                      uint32_t SizeInKBytes, bool NonVolatile)
{
    if (!NameP) return nullptr;
    Guard Lock(m_Mutex);
    if (m_Loggers.count(KeptName(NameP)) != 0) return nullptr;
    CQmfFilesystem* FsP = (NonVolatile || !m_VFsP) ? m_NFsP : m_VFsP;
    const uint32_t Slots = QmfLogSlotsForKb(QmfLogSizeKb(SizeInKBytes));
    return new CQmfLogger(this, FsP, NameP, Slots, KeyTypeStringP);
}

TQmfRef<CQmfLogger> CQmfLogTask::Logger(const char* NameP)
{
    if (!NameP) return {};
    Guard Lock(m_Mutex);
    auto It = m_Loggers.find(KeptName(NameP));
    // A logger whose last reference is gone is being destroyed and is no longer handed out.
    if (It == m_Loggers.end() || !It->second->TryAddRef()) return {};
    TQmfRef<CQmfLogger> LoggerP(It->second);
    It->second->Release();
    return LoggerP;
}

void CQmfLogTask::RemoveLogger(const char* NameP)
{
    if (!NameP) return;
    Guard Lock(m_Mutex);
    m_Loggers.erase(KeptName(NameP));
}

void CQmfLogTask::LogEvent(char Severity, const char* MessageP)
{
    std::vector<TQmfRef<CQmfLogger>> Loggers;
    {
        Guard Lock(m_Mutex);
        Loggers.reserve(m_Loggers.size());
        for (const auto& Entry : m_Loggers) {
            if (!Entry.second->TryAddRef()) continue;
            Loggers.emplace_back(Entry.second);
            Entry.second->Release();
        }
    }
    // Outside the lock: dropping the last reference of a logger unregisters it.
    for (const auto& LoggerP : Loggers)
        LoggerP->LogText(Severity, MessageP);
}

uint32_t CQmfLogTask::Sync()
{
    return (new CBarrierCmd)->PostAndWait(*this);
}

bool CQmfLogTask::Register(CQmfLogger* LoggerP)
{
    Guard Lock(m_Mutex);
    return m_Loggers.emplace(LoggerP->NameP(), LoggerP).second;
}

void CQmfLogTask::Unregister(CQmfLogger* LoggerP)
{
    Guard Lock(m_Mutex);
    auto It = m_Loggers.find(LoggerP->NameP());
    if (It != m_Loggers.end() && It->second == LoggerP) m_Loggers.erase(It);
}

void CQmfLogTask::DropRef(TQmfRef<CQmfLogTask>& TaskP)
{
    CQmfLogTask* RawP = TaskP;
    // Nobody else holds the task, so nobody can take a new reference meanwhile. A task ended
    // on its own thread would destroy that thread's loop under it: the last reference moves to
    // a thread of its own, whose release waits for the task's thread to stop.
    if (RawP && RawP->InMyThread() && RawP->RefCount() == 1) {
        RawP->AddRef();
        TaskP = nullptr;
        try {
            std::thread([RawP] { RawP->Release(); }).detach();
        } catch (...) {
            // No thread to end it: the task is left running rather than destroyed here.
        }
        return;
    }
    TaskP = nullptr;
}
