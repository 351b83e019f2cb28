// The actor inbox: linking under the recursive mutex, wake-ups outside it.
#include "Qmf/CQmfCommandQ.h"

#include "Qmf/CQmfActor1.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"

#include <ace/Guard_T.h>
#include <ace/Reactor.h>
#include <ace/Reactor_Notification_Strategy.h>
#include <ace/Semaphore.h>

#include <thread>

using QGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

CQmfCommandQ::CQmfCommandQ(bool UseSemaphore)
{
    if (UseSemaphore)
        m_SemP = std::make_unique<ACE_Semaphore>(0, USYNC_THREAD, nullptr, nullptr, 2147483647);
}

CQmfCommandQ::~CQmfCommandQ()
{
    DiscardAll(TriRc::Stopped);
}

bool CQmfCommandQ::Add(CQmfCommand* CmdP)
{
    if (CmdP == nullptr) return true;
    ACE_Reactor_Notification_Strategy* NotifyP = nullptr;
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
        if (m_StrategyP && !m_WakePending) {
            m_WakePending = true;
            NotifyP = m_StrategyP.get();
            m_Notifiers.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    if (m_SemP) m_SemP->release();
    if (NotifyP) NotifyOwner(NotifyP);
    return true;
}

void CQmfCommandQ::NotifyOwner(ACE_Reactor_Notification_Strategy* StrategyP)
{
    // A failed notification leaves the wake-up pending; the owner's loop time-out still finds
    // the commands.
    StrategyP->notify();
    m_Wakeups.fetch_add(1, std::memory_order_relaxed);
    m_Notifiers.fetch_sub(1, std::memory_order_acq_rel);
}

TQmfRef<CQmfCommand> CQmfCommandQ::Get()
{
    if (m_SemP && m_SemP->acquire() == -1) return TQmfRef<CQmfCommand>();
    TQmfRef<CQmfCommand> CmdP;
    bool More = false;
    GetBatch(&CmdP, 1, &More);
    return CmdP;
}

size_t CQmfCommandQ::GetBatch(TQmfRef<CQmfCommand>* OutP, size_t MaxCount, bool* MoreP)
{
    size_t Taken = 0;
    QGuard Guard(m_Mutex);
    while (Taken < MaxCount && m_HeadP) {
        CQmfCommand* CmdP = m_HeadP;
        QMF_ASSERT(CmdP->IsInQ() == true);
        m_HeadP = CmdP->m_NextP;
        CmdP->m_NextP = nullptr;
        CmdP->m_InQ = false;
        if (m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            QMF_ASSERT(m_HeadP == 0);
            m_TailP = nullptr;
        }
        // The queue's reference moves into the caller's TQmfRef.
        OutP[Taken] = CmdP;
        CmdP->Release();
        ++Taken;
    }
    if (m_HeadP == nullptr) m_WakePending = false;
    *MoreP = m_HeadP != nullptr;
    return Taken;
}

void CQmfCommandQ::SetOwner(CQmfActor1* OwnerP)
{
    QGuard Guard(m_Mutex);
    m_StrategyP = std::make_unique<ACE_Reactor_Notification_Strategy>(OwnerP->ReactorP(), OwnerP,
                                                                      ACE_Event_Handler::READ_MASK);
    m_Closed = false;
    m_WakePending = false;
}

void CQmfCommandQ::Wake()
{
    ACE_Reactor_Notification_Strategy* NotifyP = nullptr;
    {
        QGuard Guard(m_Mutex);
        if (m_Closed || !m_StrategyP || m_WakePending) return;
        m_WakePending = true;
        NotifyP = m_StrategyP.get();
        m_Notifiers.fetch_add(1, std::memory_order_acq_rel);
    }
    NotifyOwner(NotifyP);
}

void CQmfCommandQ::ReleaseOne()
{
    if (m_SemP) m_SemP->release();
}

void CQmfCommandQ::Close()
{
    std::unique_ptr<ACE_Reactor_Notification_Strategy> StrategyP;
    {
        QGuard Guard(m_Mutex);
        m_Closed = true;
        StrategyP = std::move(m_StrategyP);
    }
    while (m_Notifiers.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void CQmfCommandQ::DiscardAll(uint32_t Rc)
{
    for (;;) {
        TQmfRef<CQmfCommand> Batch[16];
        bool More = false;
        size_t Count = GetBatch(Batch, 16, &More);
        for (size_t i = 0; i < Count; ++i)
            Batch[i]->Discard(Rc);
        if (!More) return;
    }
}
