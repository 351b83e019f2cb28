// The abstract actor: posting, pings and the live-actor count.
#include "Qmf/CQmfActor.h"

#include "Qmf/CQmfActorMonitor.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"

namespace {
std::atomic<uint32_t> g_ActorCount{0};
}

CQmfActor::CQmfActor(const char* NameP, bool UseSemaphore) : m_Q(UseSemaphore)
{
    QmfStrNCpy(m_Name, NameP, sizeof m_Name);
    g_ActorCount.fetch_add(1);
}

CQmfActor::~CQmfActor()
{
    if (m_MonitorP) m_MonitorP->UnregisterActor(this);
    g_ActorCount.fetch_sub(1);
}

uint32_t CQmfActor::InstanceCount()
{
    return g_ActorCount.load();
}

// Changes are made and announced under the state lock, so that a waiter that has just found the
// old state cannot miss the announcement.
bool CQmfActor::ChangeState(uint32_t From, uint32_t To)
{
    std::lock_guard<std::mutex> Lock(m_StateMutex);
    if (!m_RunState.compare_exchange_strong(From, To, std::memory_order_acq_rel)) return false;
    m_StateChanged.notify_all();
    return true;
}

void CQmfActor::SetState(uint32_t To)
{
    std::lock_guard<std::mutex> Lock(m_StateMutex);
    m_RunState.store(To, std::memory_order_release);
    m_StateChanged.notify_all();
}

uint32_t CQmfActor::Qi(CQmfCommand* CmdP)
{
    if (CmdP == nullptr) return 0;
    TQmfRef<CQmfCommand> HoldP(CmdP);
    if (RunState() == RunRunning && m_Q.Add(CmdP)) return 0;
    CmdP->Discard(TriRc::Stopped);
    return TriRc::Stopped;
}

void CQmfActor::Ping()
{
    m_Pong.store(0, std::memory_order_release);
    Qi(new CQmfCmd_PingActor(this));
}

void CQmfActor::Pong()
{
    QMF_ASSERT(m_MonitorP != 0);
    m_MonitorP->PongActor();
    m_Pong.store(1, std::memory_order_release);
}

void CQmfActor::Monitor(CQmfActorMonitor* MonitorP)
{
    QMF_ASSERT(m_MonitorP == 0);
    m_MonitorP = MonitorP;
    m_MonitorP->RegisterActor(this);
}
