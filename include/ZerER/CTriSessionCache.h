// The live sessions of one served protocol, by session id.
#pragma once

#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <map>

class CTriServer;

class CTriSessionCache
{
public:
    CTriSessionCache();
    ~CTriSessionCache();
    CTriSessionCache(const CTriSessionCache&) = delete;
    CTriSessionCache& operator=(const CTriSessionCache&) = delete;

    void Add(TQmfRef<CTriServer> ServerP);
    TQmfRef<CTriServer> Find(uint32_t SessionID) const;
    void Delete(uint32_t SessionID);
    size_t Size() const { return m_Sessions.size(); }
    // Stops every session and empties the table.
    void BroadcastStop();
    void Clear();
    template <typename Fn> void ForEach(Fn&& F) const
    {
        for (const auto& Entry : m_Sessions)
            F(Entry.second.Get());
    }

private:
    std::map<uint32_t, TQmfRef<CTriServer>> m_Sessions;
};
