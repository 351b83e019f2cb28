// The actor inbox: linking under the recursive mutex, wake-ups outside it.
#include "Qmf/CQmfCommandQ.h"

#include "Qmf/CQmfActor1.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfReactor.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_unistd.h>
#include <ace/Semaphore.h>

#include <sys/eventfd.h>
#include <unistd.h>

using QGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

CQmfCommandQ::CQmfCommandQ(bool UseSemaphore)
{
    if (UseSemaphore)
        m_SemP = std::make_unique<ACE_Semaphore>(0, USYNC_THREAD, nullptr, nullptr, 2147483647);
}

CQmfCommandQ::~CQmfCommandQ()
{
    DiscardAll(TriRc::Stopped);
    if (m_WakeFd != -1) ::close(m_WakeFd);
}

bool CQmfCommandQ::Add(CQmfCommand* CmdP)
{
    if (CmdP == nullptr) return true;
    int WakeFd = -1;
    {
        QGuard Guard(m_Mutex);
        if (m_Closed) return false;
        QMF_ASSERT(CmdP->IsInQ() == false);
        QMF_ASSERT(!((m_HeadP == 0) && (m_TailP != 0)));
        CmdP->AddRef();
        CmdP->m_NextP = nullptr;
        CmdP->m_InQ = true;
        if (m_TailP)
            m_TailP->m_NextP = CmdP;
        else
            m_HeadP = CmdP;
        m_TailP = CmdP;
        m_Count.fetch_add(1, std::memory_order_release);
        WakeFd = ArmWakeLocked();
    }
    if (m_SemP) m_SemP->release();
    if (WakeFd != -1) SendWake(WakeFd);
    return true;
}

// The caller that arms the wake-up sends it, after releasing the mutex.
int CQmfCommandQ::ArmWakeLocked()
{
    if (m_WakeFd == -1 || m_WakePending) return -1;
    m_WakePending = true;
    m_Notifiers.fetch_add(1, std::memory_order_acq_rel);
    return m_WakeFd;
}

// The handle is watched edge-triggered and never read: each write wakes the owner once. Only a
// counter at its maximum (after 2^64 - 2 wake-ups) refuses a write; it is read back to 0 then.
void CQmfCommandQ::SendWake(int WakeFd)
{
    if (eventfd_write(WakeFd, 1) != 0) {
        eventfd_t Value;
        eventfd_read(WakeFd, &Value);
        eventfd_write(WakeFd, 1);
    }
    m_Wakeups.fetch_add(1, std::memory_order_relaxed);
    m_Notifiers.fetch_sub(1, std::memory_order_acq_rel);
}

CQmfCommand* CQmfCommandQ::TakeHead(CQmfCommand*& HeadP)
{
    CQmfCommand* CmdP = HeadP;
    QMF_ASSERT(CmdP->IsInQ() == true);
    HeadP = CmdP->m_NextP;
    CmdP->m_NextP = nullptr;
    CmdP->m_InQ = false;
    return CmdP;
}

TQmfRef<CQmfCommand> CQmfCommandQ::Get()
{
    if (m_SemP && m_SemP->acquire() == -1) return TQmfRef<CQmfCommand>();
    TQmfRef<CQmfCommand> Result;
    QGuard Guard(m_Mutex);
    if (m_HeadP == nullptr) return Result;
    CQmfCommand* CmdP = TakeHead(m_HeadP);
    if (m_HeadP == nullptr) m_TailP = nullptr;
    m_Count.fetch_sub(1, std::memory_order_acq_rel);
    // The queue's reference moves into the result.
    Result = CmdP;
    CmdP->Release();
    return Result;
}

size_t CQmfCommandQ::GetBatch(TQmfRef<CQmfCommand>* OutP, size_t MaxCount, bool* MoreP)
{
    size_t Taken = 0;
    for (;;) {
        while (Taken < MaxCount && m_TakenP) {
            CQmfCommand* CmdP = TakeHead(m_TakenP);
            m_Count.fetch_sub(1, std::memory_order_acq_rel);
            OutP[Taken] = CmdP;
            CmdP->Release();
            ++Taken;
        }
        if (m_TakenP) break;
        if (!TakeOver() || Taken == MaxCount) break;
    }
    *MoreP = m_TakenP != nullptr;
    return Taken;
}

bool CQmfCommandQ::Rearm()
{
    // A wake-up still on its way at worst wakes the owner once more for nothing.
    QGuard Guard(m_Mutex);
    if (m_HeadP) return true;
    m_WakePending = false;
    return false;
}

// Moves everything posted since the last take-over to the consumer's side; false if nothing.
bool CQmfCommandQ::TakeOver()
{
    QGuard Guard(m_Mutex);
    m_TakenP = m_HeadP;
    m_HeadP = m_TailP = nullptr;
    return m_TakenP != nullptr;
}

void CQmfCommandQ::SetOwner(CQmfActor1* OwnerP)
{
    const int WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    QMF_ASSERT(WakeFd != -1);
    const bool Registered = OwnerP->ReactorP()->RegisterEdge(WakeFd, OwnerP);
    QMF_ASSERT(Registered);
    QGuard Guard(m_Mutex);
    m_ReactorP = OwnerP->ReactorP();
    m_WakeFd = WakeFd;
    m_Closed = false;
    m_WakePending = false;
}

void CQmfCommandQ::Wake()
{
    int WakeFd;
    {
        QGuard Guard(m_Mutex);
        if (m_Closed) return;
        WakeFd = ArmWakeLocked();
    }
    if (WakeFd != -1) SendWake(WakeFd);
}

void CQmfCommandQ::ReleaseOne()
{
    if (m_SemP) m_SemP->release();
}

void CQmfCommandQ::Close()
{
    int WakeFd;
    {
        QGuard Guard(m_Mutex);
        m_Closed = true;
        WakeFd = m_WakeFd;
    }
    // Sleeps rather than spins: the owner may run at a real-time priority above the notifier.
    while (m_Notifiers.load(std::memory_order_acquire) != 0)
        ACE_OS::sleep(ACE_Time_Value(0, 1000));
    if (WakeFd == -1) return;
    m_ReactorP->Remove(WakeFd, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    ::close(WakeFd);
    QGuard Guard(m_Mutex);
    m_WakeFd = -1;
    m_ReactorP = nullptr;
}

void CQmfCommandQ::DiscardAll(uint32_t Rc)
{
    CQmfCommand* ChainP;
    {
        QGuard Guard(m_Mutex);
        ChainP = m_TakenP;
        m_TakenP = nullptr;
        // The commands taken over come first.
        if (ChainP) {
            CQmfCommand* LastP = ChainP;
            while (LastP->m_NextP)
                LastP = LastP->m_NextP;
            LastP->m_NextP = m_HeadP;
        } else {
            ChainP = m_HeadP;
        }
        m_HeadP = m_TailP = nullptr;
    }
    while (ChainP) {
        TQmfRef<CQmfCommand> CmdP(TakeHead(ChainP));
        m_Count.fetch_sub(1, std::memory_order_acq_rel);
        CmdP->Release();
        CmdP->Discard(Rc);
    }
}
