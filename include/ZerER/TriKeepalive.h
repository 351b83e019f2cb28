// TCP keepalive of every TCP and TLS stream, so that a peer that vanishes without closing (host
// gone, cable pulled) ends the connection as a read or write failure.
#pragma once

#include <cstdint>

// The protocol has no heartbeat of its own. An idle connection is probed after IdleS seconds,
// then every IntervalS seconds; after Probes unanswered probes it fails. UserTimeoutMs bounds
// how long sent data may stay unacknowledged (and, the kernel's rule with keepalive on, how long
// the peer may stay silent) before the connection fails. 0 leaves a value at the system's
// default.
struct TriKeepalive
{
    uint32_t IdleS;
    uint32_t IntervalS;
    uint32_t Probes;
    uint32_t UserTimeoutMs;
};

// 30 s idle, 10 s between probes, 3 probes, 60 s user time-out: a dead peer is noticed within
// about a minute.
constexpr TriKeepalive TriKeepaliveDefaults = {30, 10, 3, 60000};

// Process-wide; applies to streams opened afterwards. Any thread.
void Tri_SetKeepalive(const TriKeepalive& Settings);
TriKeepalive Tri_GetKeepalive();
