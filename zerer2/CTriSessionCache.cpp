// The table of a protocol's live sessions.
#include "ZerER/CTriSessionCache.h"

#include "ZerER/CTriServer.h"

// Maps session numbers to references that keep the sessions alive; adding a number again replaces
// its entry, and an unknown number yields a null reference.
CTriSessionCache::CTriSessionCache() = default;
CTriSessionCache::~CTriSessionCache() = default;

void CTriSessionCache::Clear()
{
    m_Sessions.clear();
}

void CTriSessionCache::Add(TQmfRef<CTriServer> ServerP)
{
    m_Sessions[ServerP->SessionID()] = ServerP;
}

TQmfRef<CTriServer> CTriSessionCache::Find(uint32_t SessionID) const
{
    auto It = m_Sessions.find(SessionID);
    return It == m_Sessions.end() ? TQmfRef<CTriServer>() : It->second;
}

void CTriSessionCache::Delete(uint32_t SessionID)
{
    m_Sessions.erase(SessionID);
}

void CTriSessionCache::BroadcastStop()
{
    // Stopping a session reaches its service's RemoveServer, which may change the table. Looping
    // over a swapped-out copy keeps the iteration valid, and its references keep the sessions
    // alive until the loop ends.
    std::map<uint32_t, TQmfRef<CTriServer>> Sessions;
    Sessions.swap(m_Sessions);
    for (auto& Entry : Sessions)
        Entry.second->_Stop();
}
