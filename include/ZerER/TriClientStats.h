// Runtime figures of a client: its connections, its requests and their round trips, and the
// bytes it moved, as a snapshot and as JSON text.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct TriClientStats
{
    uint32_t State = 0; // TriClientState
    uint64_t Connects = 0;
    uint64_t Reconnects = 0;
    // Connections lost while logged in, after which the client tried to resume its session.
    uint64_t Breaks = 0;
    uint64_t RequestsSent = 0;
    uint64_t Answered = 0;
    uint64_t TimedOut = 0;
    // Refused at once with LocalCongestion: too many pending, or the transmit queue full.
    uint64_t RefusedCongestion = 0;
    uint32_t PendingNow = 0;
    // Round trips of answered requests in microseconds, each the upper end of its power-of-two
    // bucket; 0 before the first answer.
    uint64_t RttP50Us = 0;
    uint64_t RttP90Us = 0;
    uint64_t RttP99Us = 0;
    // Wire bytes read and written on the client's connections.
    uint64_t BytesIn = 0;
    uint64_t BytesOut = 0;
};

// One JSON object, the members named as the fields, State as its name ("disconnected",
// "connecting", "connected", "disconnecting").
std::string TriClientStatsJson(const TriClientStats& Stats);

// The counters behind TriClientStats: written on the transport thread, read on any.
class CTriStatsCounters
{
public:
    static constexpr uint32_t RttBuckets = 40; // bucket i: [2^i, 2^(i+1)) microseconds

    void Add(std::atomic<uint64_t>& Counter, uint64_t N = 1)
    {
        Counter.fetch_add(N, std::memory_order_relaxed);
    }
    void NoteRtt(uint64_t Usec);
    // Fills everything but State.
    void Fill(TriClientStats* StatsP) const;

    std::atomic<uint64_t> Connects{0}, Reconnects{0}, Breaks{0};
    std::atomic<uint64_t> RequestsSent{0}, Answered{0}, TimedOut{0}, RefusedCongestion{0};
    std::atomic<uint64_t> BytesIn{0}, BytesOut{0};
    // Requests waiting for their end, as the response wheel holds them.
    std::atomic<uint32_t> Pending{0};

private:
    uint64_t Percentile(uint64_t Total, uint32_t Percent) const;

    std::atomic<uint64_t> m_Rtt[RttBuckets] = {};
};
