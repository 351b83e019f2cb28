// The actor watchdog: ping, pong accounting and the report of silent actors and threads.
#include "Qmf/CQmfActorMonitor.h"

#include "Qmf/CQmfActor.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_Thread.h>

#include <algorithm>
#include <cstdio>

using MonitorGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

void CQmfActorMonitor::RegisterActor(CQmfActor* ActorP)
{
    MonitorGuard Guard(m_Mutex);
    // A second entry would raise the number of answers PongsLeft expects.
    if (std::find(m_Actors.begin(), m_Actors.end(), ActorP) == m_Actors.end())
        m_Actors.push_back(ActorP);
}

// An answer already counted leaves with its actor or thread, so PongsLeft never wraps.
void CQmfActorMonitor::UnregisterActor(CQmfActor* ActorP)
{
    MonitorGuard Guard(m_Mutex);
    auto Pos = std::find(m_Actors.begin(), m_Actors.end(), ActorP);
    if (Pos == m_Actors.end()) return;
    if (ActorP->CheckPong() && m_PongCount) --m_PongCount;
    m_Actors.erase(Pos);
}

void CQmfActorMonitor::RegisterThread(const char* NameP)
{
    MonitorGuard Guard(m_Mutex);
    ThreadCell& Cell = m_ThreadMap[ACE_OS::thr_self()];
    QmfStrNCpy(Cell.Name, NameP, sizeof Cell.Name);
    Cell.PushedBack = 0;
}

void CQmfActorMonitor::UnregisterThread()
{
    MonitorGuard Guard(m_Mutex);
    auto Pos = m_ThreadMap.find(ACE_OS::thr_self());
    if (Pos == m_ThreadMap.end()) return;
    // A thread that has not answered added nothing to the count, so nothing is taken off for it.
    if (Pos->second.PushedBack && m_PongCount) --m_PongCount;
    m_ThreadMap.erase(Pos);
}

void CQmfActorMonitor::Ping()
{
    // Held for the whole round: an actor that answers at once waits in PongActor until every ping
    // is posted, and its answer is counted after the reset.
    MonitorGuard Guard(m_Mutex);
    m_PongCount = 0;
    for (auto& Entry : m_ThreadMap)
        Entry.second.PushedBack = 0;
    for (CQmfActor* ActorP : m_Actors)
        ActorP->Ping();
}

void CQmfActorMonitor::PongActor()
{
    MonitorGuard Guard(m_Mutex);
    ++m_PongCount;
}

// The calling thread must be registered. Its flag makes repeated calls in one round count once,
// while an actor's answers are counted by PongActor without such a check.
void CQmfActorMonitor::PushbackThread()
{
    MonitorGuard Guard(m_Mutex);
    auto j = m_ThreadMap.find(ACE_OS::thr_self());
    QMF_ASSERT(j != m_ThreadMap.end());
    if (!j->second.PushedBack) {
        j->second.PushedBack = 1;
        ++m_PongCount;
    }
}

uint32_t CQmfActorMonitor::PongsLeft()
{
    MonitorGuard Guard(m_Mutex);
    // With three threads, two actors and four answers, one is left.
    return static_cast<uint32_t>(m_ThreadMap.size() + m_Actors.size()) - m_PongCount;
}

// Goes by the flag of each actor and thread, not by the count, so it can name the silent ones. A
// long name is cut to fit the line.
void CQmfActorMonitor::Report(CQmfLogSink* LoggerP)
{
    MonitorGuard Guard(m_Mutex);
    char Line[80];
    for (CQmfActor* ActorP : m_Actors) {
        if (ActorP->CheckPong() != 0) continue;
        std::snprintf(Line, sizeof(Line), "Actor %s has stopped", ActorP->NameP());
        LoggerP->LogText('e', Line);
    }
    for (const auto& Entry : m_ThreadMap) {
        if (Entry.second.PushedBack) continue;
        std::snprintf(Line, sizeof(Line), "Thread %s has stopped", Entry.second.Name);
        LoggerP->LogText('e', Line);
    }
}
