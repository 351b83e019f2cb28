// Client statistics: the round-trip histogram and the JSON text of a snapshot.
#include "ZerER/TriClientStats.h"

#include <cstdio>

// Counts round trips in power-of-two buckets, derives percentiles from them, and renders a
// snapshot as JSON. NoteRtt adds one sample, Fill copies the counters and asks Percentile for
// three ranks, and TriClientStatsJson formats the filled structure. The counters are relaxed
// atomics read one after another, so a snapshot taken under load need not show a single instant.
void CTriStatsCounters::NoteRtt(uint64_t Usec)
{
    uint32_t Bucket = 0;
    // Bucket i holds times from 2^i up to but not including 2^(i+1) microseconds. Bucket 0 also
    // takes 0, and the last one takes everything longer. For 5 the loop passes 2 and 4 and stops
    // at 8, giving bucket 2.
    while (Bucket + 1 < RttBuckets && (uint64_t(2) << Bucket) <= Usec)
        ++Bucket;
    m_Rtt[Bucket].fetch_add(1, std::memory_order_relaxed);
}

uint64_t CTriStatsCounters::Percentile(uint64_t Total, uint32_t Percent) const
{
    // The rank is rounded up: for 3 samples the 50th percentile is (150 + 99) / 100 = 2, the
    // second smallest.
    const uint64_t Rank = (Total * Percent + 99) / 100;
    uint64_t Seen = 0;
    for (uint32_t i = 0; i < RttBuckets; ++i) {
        Seen += m_Rtt[i].load(std::memory_order_relaxed);
        // The result is the bucket's upper bound, so a sample of 5 reports as 8. Without samples
        // the rank is 0 and the first bucket would match at once; the test on Seen makes the
        // result 0 instead.
        if (Seen >= Rank && Seen != 0) return uint64_t(2) << i;
    }
    return 0;
}

void CTriStatsCounters::Fill(TriClientStats* StatsP) const
{
    StatsP->Connects = Connects.load(std::memory_order_relaxed);
    StatsP->Reconnects = Reconnects.load(std::memory_order_relaxed);
    StatsP->Breaks = Breaks.load(std::memory_order_relaxed);
    StatsP->RequestsSent = RequestsSent.load(std::memory_order_relaxed);
    StatsP->Answered = Answered.load(std::memory_order_relaxed);
    StatsP->TimedOut = TimedOut.load(std::memory_order_relaxed);
    StatsP->RefusedCongestion = RefusedCongestion.load(std::memory_order_relaxed);
    StatsP->BytesIn = BytesIn.load(std::memory_order_relaxed);
    StatsP->BytesOut = BytesOut.load(std::memory_order_relaxed);
    StatsP->PendingNow = Pending.load(std::memory_order_relaxed);
    // Total is summed before the percentiles walk the buckets again. Samples that NoteRtt adds in
    // between only raise the counts, so each rank is still reached.
    uint64_t Total = 0;
    for (const auto& Bucket : m_Rtt)
        Total += Bucket.load(std::memory_order_relaxed);
    StatsP->RttP50Us = Percentile(Total, 50);
    StatsP->RttP90Us = Percentile(Total, 90);
    StatsP->RttP99Us = Percentile(Total, 99);
}

std::string TriClientStatsJson(const TriClientStats& S)
{
    // The order must match the numeric values of State, which index this table.
    static const char* const States[] = {"disconnected", "connecting", "connected", "unknown",
                                         "disconnecting"};
    // Even with each 64-bit counter at its full 20 digits the text stays under 450 characters.
    // Recheck the size when adding fields, because snprintf would cut the JSON short.
    char Text[640];
    std::snprintf(
        Text, sizeof Text,
        "{\"State\":\"%s\",\"Connects\":%llu,\"Reconnects\":%llu,\"Breaks\":%llu,"
        "\"RequestsSent\":%llu,\"Answered\":%llu,\"TimedOut\":%llu,"
        "\"RefusedCongestion\":%llu,\"PendingNow\":%u,\"RttP50Us\":%llu,"
        "\"RttP90Us\":%llu,\"RttP99Us\":%llu,\"BytesIn\":%llu,\"BytesOut\":%llu}",
        S.State < 5 ? States[S.State] : "unknown", static_cast<unsigned long long>(S.Connects),
        static_cast<unsigned long long>(S.Reconnects), static_cast<unsigned long long>(S.Breaks),
        static_cast<unsigned long long>(S.RequestsSent),
        static_cast<unsigned long long>(S.Answered), static_cast<unsigned long long>(S.TimedOut),
        static_cast<unsigned long long>(S.RefusedCongestion), S.PendingNow,
        static_cast<unsigned long long>(S.RttP50Us), static_cast<unsigned long long>(S.RttP90Us),
        static_cast<unsigned long long>(S.RttP99Us), static_cast<unsigned long long>(S.BytesIn),
        static_cast<unsigned long long>(S.BytesOut));
    return Text;
}
