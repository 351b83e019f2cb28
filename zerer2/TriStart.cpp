// The process's one transport task: its start and stop and the operations reached through it.
#include "ZerER/TriStart.h"

#include "Qmf/CQmfCommand.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/QmfAce.h"
#include "Qmf/QmfLibVersion.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "zerer2/TriAceLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t TaskPoolSize = 2097152;

// Serialises start and stop.
std::mutex g_ControlMutex;
// Code that dereferences the task counts itself in g_TaskUsers while it does (a CTriTaskLock,
// which may nest on one thread). Tri_Stop clears g_TaskP first and then waits until no user is
// left before destroying the task: a user either sees the pointer cleared or is waited for. The
// last user to leave while a stop waits (g_StopWaits) wakes it.
std::atomic<uint32_t> g_TaskUsers{0};
std::atomic<bool> g_StopWaits{false};
std::mutex g_UsersMutex;
std::condition_variable g_UsersGone;
std::atomic<CTriTask*> g_TaskP{nullptr};

void WaitForNoUsers()
{
    std::unique_lock<std::mutex> Lock(g_UsersMutex);
    g_StopWaits.store(true);
    while (g_TaskUsers.load() != 0)
        g_UsersGone.wait_for(Lock, std::chrono::milliseconds(1));
    g_StopWaits.store(false);
}

// Runs once every command queued before it has run.
class CDrainCmd : public CQmfSyncCmd
{
protected:
    uint32_t Run() override { return 0; }
};

// Returns once the inbox is empty: each wait ends when the task reaches a marker posted behind
// what is queued, and another follows while commands came in meanwhile.
void DrainInbox(CTriTask* TaskP)
{
    while (TaskP->QLen() != 0)
        (new CDrainCmd)->PostAndWait(*TaskP);
}

class CSslCmd : public CQmfSyncCmd
{
public:
    CSslCmd(const char* CertFileP, const char* KeyFileP)
        : m_HasCert(CertFileP), m_HasKey(KeyFileP), m_Cert(CertFileP ? CertFileP : ""),
          m_Key(KeyFileP ? KeyFileP : "")
    {
    }

protected:
    uint32_t Run() override
    {
        Tri_TaskP()->ConfigureSsl(m_HasCert ? m_Cert.c_str() : nullptr,
                                  m_HasKey ? m_Key.c_str() : nullptr);
        return 0;
    }

private:
    bool m_HasCert, m_HasKey;
    std::string m_Cert, m_Key;
};

// Runs a function on the task for Tri_RunOnTask.
class CFnCmd : public CQmfSyncCmd
{
public:
    explicit CFnCmd(const std::function<void()>& Fn) : m_Fn(Fn) {}

protected:
    uint32_t Run() override
    {
        m_Fn();
        return 0;
    }

private:
    const std::function<void()>& m_Fn;
};

} // namespace

uint32_t Tri_Start(uint32_t MaxClients, uint32_t MaxServers, const CTriCbThreadInit* InitP,
                   const CTriCbThreadFini* FiniP, TQmfRef<CQmfLogSink> LoggerP,
                   CQmfTicker* GpsTickerP, CQmfActorMonitor* MonitorP, bool LowPriority)
{
    std::lock_guard<std::mutex> Control(g_ControlMutex);
    if (g_TaskP.load()) return 0;
    QmfStartAce(4194304, 131072, true);
    TriAceLogTo(LoggerP);
    CTriTask* TaskP = new CTriTask(TaskPoolSize, MaxClients, MaxServers, InitP, FiniP, LoggerP,
                                   GpsTickerP, MonitorP, LowPriority);
    g_TaskP.store(TaskP);
    TaskP->Startup();
    TaskP->InitEntropy();
    return 0;
}

uint32_t Tri_Stop()
{
    std::lock_guard<std::mutex> Control(g_ControlMutex);
    CTriTask* TaskP = g_TaskP.load();
    if (!TaskP) return 0;
    if (TaskP->InMyThread()) return TriRc::Deadlock;
    DrainInbox(TaskP);
    TaskP->Shutdown(true);
    g_TaskP.store(nullptr);
    WaitForNoUsers();
    delete TaskP;
    TriAceLogRestore();
    QmfStopAce();
    return 0;
}

uint32_t Tri_ClientCount()
{
    CTriTaskLock Lock;
    CTriTask* TaskP = Lock.TaskP();
    return TaskP ? TaskP->ClientCount() : 0;
}

uint32_t Tri_CurrentTime()
{
    CTriTaskLock Lock;
    CTriTask* TaskP = Lock.TaskP();
    return TaskP ? TaskP->CurrentTime() : 0;
}

uint32_t Tri_Ssl(const char* CertFileP, const char* KeyFileP)
{
    return Tri_RunOnTask(new CSslCmd(CertFileP, KeyFileP));
}

CTriTask* Tri_TaskP()
{
    return g_TaskP.load();
}

CTriTaskLock::CTriTaskLock()
{
    g_TaskUsers.fetch_add(1);
    m_TaskP = g_TaskP.load();
}

CTriTaskLock::~CTriTaskLock()
{
    if (g_TaskUsers.fetch_sub(1) == 1 && g_StopWaits.load()) {
        std::lock_guard<std::mutex> Lock(g_UsersMutex);
        g_UsersGone.notify_all();
    }
}

uint32_t Tri_Qi(CQmfCommand* CmdP)
{
    if (!CmdP) return 0;
    TQmfRef<CQmfCommand> HoldP(CmdP);
    {
        CTriTaskLock Lock;
        if (Lock.TaskP()) return Lock.TaskP()->Qi(CmdP);
    }
    CmdP->Discard(TriRc::Stopped);
    return TriRc::Stopped;
}

uint32_t Tri_RunOnTask(CQmfSyncCmd* CmdP)
{
    TQmfRef<CQmfCommand> HoldP(CmdP);
    {
        CTriTaskLock Lock;
        if (!Lock.TaskP()) return TriRc::Stopped;
        CmdP->Start(*Lock.TaskP());
    }
    // Outside the lock: the command holds no pointer to the task, and a task that stops first
    // discards it, which ends the wait.
    return CmdP->Wait();
}

uint32_t Tri_RunOnTask(const std::function<void()>& Fn)
{
    return Tri_RunOnTask(new CFnCmd(Fn));
}

uint32_t TriLibVersion()
{
    return 14;
}

void TriLibVersionCheckCascade()
{
    QmfLibVersionCheck("Qmf", QmfLibVersion(), 2);
    QmfLibVersionCheckCascade();
}
