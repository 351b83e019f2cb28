// The process's one transport task: its start and stop and the operations reached through it.
#include "ZerER/TriStart.h"

#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/QmfAce.h"
#include "Qmf/QmfLibVersion.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "qmf/QmfThread.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

constexpr uint32_t TaskPoolSize = 2097152;

// Serialises start and stop.
std::mutex g_ControlMutex;
// Readers that dereference the task hold it shared; Tri_Stop takes it exclusively to take the
// task away, so no reader ever touches a destroyed task.
std::shared_mutex g_TaskLock;
std::atomic<CTriTask*> g_TaskP{nullptr};

class CSslCmd : public CQmfSyncCmd
{
public:
    CSslCmd(CTriTask* TaskP, const char* CertFileP, const char* KeyFileP)
        : m_TaskP(TaskP), m_HasCert(CertFileP), m_HasKey(KeyFileP),
          m_Cert(CertFileP ? CertFileP : ""), m_Key(KeyFileP ? KeyFileP : "")
    {
    }

protected:
    uint32_t Run() override
    {
        m_TaskP->ConfigureSsl(m_HasCert ? m_Cert.c_str() : nullptr,
                              m_HasKey ? m_Key.c_str() : nullptr);
        return 0;
    }

private:
    CTriTask* m_TaskP;
    bool m_HasCert, m_HasKey;
    std::string m_Cert, m_Key;
};

} // namespace

uint32_t Tri_Start(uint32_t MaxClients, uint32_t MaxServers, const CTriCbThreadInit* InitP,
                   const CTriCbThreadFini* FiniP, TQmfRef<CQmfLogSink> LoggerP,
                   CQmfTicker* GpsTickerP, CQmfActorMonitor* MonitorP, bool LowPriority)
{
    std::lock_guard<std::mutex> Control(g_ControlMutex);
    if (g_TaskP.load()) return 0;
    QmfStartAce(4194304, 131072, true);
    CTriTask* TaskP = new CTriTask(TaskPoolSize, MaxClients, MaxServers, InitP, FiniP, LoggerP,
                                   GpsTickerP, MonitorP, LowPriority);
    {
        std::unique_lock<std::shared_mutex> Lock(g_TaskLock);
        g_TaskP.store(TaskP);
    }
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
    QmfPollWhile([TaskP] { return TaskP->QLen() != 0; }, 100);
    TaskP->Shutdown(true);
    {
        std::unique_lock<std::shared_mutex> Lock(g_TaskLock);
        g_TaskP.store(nullptr);
    }
    delete TaskP;
    QmfStopAce();
    return 0;
}

uint32_t Tri_ClientCount()
{
    std::shared_lock<std::shared_mutex> Lock(g_TaskLock);
    CTriTask* TaskP = g_TaskP.load();
    return TaskP ? TaskP->ClientCount() : 0;
}

uint32_t Tri_CurrentTime()
{
    std::shared_lock<std::shared_mutex> Lock(g_TaskLock);
    CTriTask* TaskP = g_TaskP.load();
    return TaskP ? TaskP->CurrentTime() : 0;
}

uint32_t Tri_Ssl(const char* CertFileP, const char* KeyFileP)
{
    std::shared_lock<std::shared_mutex> Lock(g_TaskLock);
    CTriTask* TaskP = g_TaskP.load();
    if (!TaskP) return TriRc::Stopped;
    TQmfRef<CSslCmd> CmdP(new CSslCmd(TaskP, CertFileP, KeyFileP));
    return CmdP->PostAndWait(*TaskP);
}

CTriTask* Tri_TaskP()
{
    return g_TaskP.load();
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
