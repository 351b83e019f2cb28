// qmcli's own log: a log task with one logger over ordinary files, on the system clock.
#include "qmcli/ToolLog.h"

#include "Qmf/CQmfLogTask.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/CQmfTime.h"
#include "Qmf/QmfAce.h"
#include "Qmf/QmfLogSize.h"
#include "qmcli/CliError.h"
#include "qmcli/LogFileAccess.h"

namespace {

// Room for the entries queued to the log task: far more than one command writes.
constexpr uint32_t QueueBytes = 64 * 1024;

} // namespace

CToolLog::CToolLog() = default;

CToolLog::~CToolLog()
{
    Close();
}

void CToolLog::Open(const std::string& Path)
{
    Close();
    auto FileP = std::make_unique<CLogFileAccess>(Path);
    uint32_t Slots = QmfLogSlotsForKb(QmfLogSizeKb(0));
    if (FileP->Exists()) {
        FileP->CheckReadable();
        CKeepingLogReader Reader(&FileP->Filesystem(), FileP->NameP());
        if (!Reader.IsUsable())
            throw CCliError(Path + ": exists and is not a log file; it is left as it is");
        // An existing log is written on in its own size: a smaller size asked for would make the
        // writer create the file anew.
        Slots = Reader.Head().Size;
    }
    m_AceStarted = QmfStartAce(0, 0, false);
    m_FileP = std::move(FileP);
    m_TimeP = new CQmfTime(true, nullptr, 0);
    m_TimeP->SetFromSystem();
    m_TaskP = new CQmfLogTask(nullptr, &m_FileP->Filesystem(), QueueBytes, m_TimeP.Get());
    m_LoggerP = new CQmfLogger(m_TaskP.Get(), &m_FileP->Filesystem(), m_FileP->NameP(), Slots, "");
    CKeepingLogReader Check(&m_FileP->Filesystem(), m_FileP->NameP());
    if (!Check.IsUsable()) {
        Close();
        throw CCliError(Path + ": cannot create the log file");
    }
}

void CToolLog::Write(char Level, const std::string& Text)
{
    if (m_LoggerP) m_LoggerP->LogText(Level, Text.c_str());
}

void CToolLog::Close()
{
    if (m_TaskP) m_TaskP->Sync();
    m_LoggerP = nullptr;
    m_TaskP = nullptr;
    m_TimeP = nullptr;
    m_FileP.reset();
    if (m_AceStarted) QmfStopAce();
    m_AceStarted = false;
}
