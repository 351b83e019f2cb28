// Runtime figures of the transport task: its inbox, its ticks, what its reactor watches and the
// clients and servers it carries, as a snapshot and as JSON text.
#pragma once

#include <cstdint>
#include <string>

struct TriTaskStats
{
    // False without a running task; every figure is 0 then.
    bool Running = false;
    // Commands waiting in the inbox now, and the wake-ups the inbox sent the task so far.
    uint32_t InboxLength = 0;
    uint64_t InboxWakeups = 0;
    // Ticks the task handled, and the ticker's tick number.
    uint64_t Ticks = 0;
    uint32_t CurrentTick = 0;
    // Handles the reactor watches (the inbox's wake-up handle among them).
    uint32_t HandlesWatched = 0;
    // Second-granularity time-outs scheduled (requests, held sessions, ...), and the
    // reactor's millisecond timers set (connect, login and handshake time-outs, ...).
    uint32_t TickTimers = 0;
    uint32_t ReactorTimers = 0;
    uint32_t Clients = 0;
    uint32_t Servers = 0;
};

// Any thread; reads counters the task publishes and never waits for the task.
TriTaskStats Tri_TaskStats();

// One JSON object, the members named as the fields.
std::string TriTaskStatsJson(const TriTaskStats& Stats);
