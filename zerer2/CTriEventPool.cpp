// The pool of waiting events.
#include "ZerER/CTriEventPool.h"

#include <ace/Auto_Event.h>

CTriEventPool::~CTriEventPool()
{
    for (ACE_Event_Base* EventP : m_Free)
        delete EventP;
}

ACE_Event_Base* CTriEventPool::Get()
{
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        if (!m_Free.empty()) {
            ACE_Event_Base* EventP = m_Free.back();
            m_Free.pop_back();
            return EventP;
        }
    }
    return new ACE_Auto_Event;
}

void CTriEventPool::Put(ACE_Event_Base* EventP)
{
    EventP->reset();
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Free.push_back(EventP);
}

size_t CTriEventPool::Idle() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Free.size();
}
