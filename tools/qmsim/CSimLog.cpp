// The simulator's log: a log task with one logger over ordinary files, on the system clock.
#include "qmsim/CSimLog.h"

#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogTask.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/CQmfTime.h"
#include "Qmf/QmfLogSize.h"

#include <stdexcept>

namespace {

// Room for the entries queued to the log task: a busy simulator logs a few lines per request.
constexpr uint32_t QueueBytes = 512 * 1024;

} // namespace

CSimLog::CSimLog(const std::string& Dir) : m_Path(Dir + "/" + FileNameP)
{
    m_FsP = std::make_unique<CQmfDiskFilesystem>(Dir.c_str());
    if (!m_FsP->IsOpen()) throw std::runtime_error(Dir + ": cannot open the directory");
    m_TimeP = new CQmfTime(true, nullptr, 0);
    m_TimeP->SetFromSystem();
    m_TaskP = new CQmfLogTask(nullptr, m_FsP.get(), QueueBytes, m_TimeP.Get());
    m_LoggerP = new CQmfLogger(m_TaskP.Get(), m_FsP.get(), FileNameP,
                               QmfLogSlotsForKb(QmfLogSizeKb(0)), "");
    m_TaskP->Sync();
    if (!m_FsP->Open(FileNameP, CQmfFilesystem::ReadOnly))
        throw std::runtime_error(m_Path + ": cannot be created");
}

CSimLog::~CSimLog()
{
    if (m_TaskP) m_TaskP->Sync();
    m_LoggerP = nullptr;
    m_TaskP = nullptr;
    m_TimeP = nullptr;
}

TQmfRef<CQmfLogSink> CSimLog::SinkP() const
{
    return TQmfRef<CQmfLogSink>(m_LoggerP.Get());
}

void CSimLog::Write(char Level, const std::string& Text)
{
    m_LoggerP->LogText(Level, Text.c_str());
}
