// The transport task's figures, read from the counters its thread publishes.
#include "ZerER/TriTaskStats.h"

#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/TriTaskStatsJson.h"

// Copies the running task's counters into a plain struct and renders that as JSON. Without a
// running task the struct is returned as constructed. The counters are read one by one while the
// task may be working, so they can differ slightly in time.
TriTaskStats Tri_TaskStats()
{
    TriTaskStats S;
    // Must live until the return: Tri_Stop clears the task pointer, then waits for such locks to
    // go before it deletes the task.
    CTriTaskLock Lock;
    const CTriTask* TaskP = Lock.TaskP();
    if (!TaskP || TaskP->RunState() != RunRunning) return S;
    S.Running = true;
    S.InboxLength = TaskP->QLen();
    S.InboxWakeups = TaskP->InboxWakeups();
    S.Ticks = TaskP->TicksHandled();
    S.CurrentTick = TaskP->CurrentTime();
    S.HandlesWatched = TaskP->HandlesWatched();
    S.TickTimers = uint32_t(TaskP->TickTimersPending());
    S.ReactorTimers = TaskP->TimersPending();
    S.Clients = TaskP->ClientCount();
    S.Servers = TaskP->ServerCount();
    return S;
}

nlohmann::ordered_json TriTaskStatsValue(const TriTaskStats& S)
{
    return {{"Running", S.Running},           {"InboxLength", S.InboxLength},
            {"InboxWakeups", S.InboxWakeups}, {"Ticks", S.Ticks},
            {"CurrentTick", S.CurrentTick},   {"HandlesWatched", S.HandlesWatched},
            {"TickTimers", S.TickTimers},     {"ReactorTimers", S.ReactorTimers},
            {"Clients", S.Clients},           {"Servers", S.Servers}};
}

std::string TriTaskStatsJson(const TriTaskStats& Stats)
{
    return TriTaskStatsValue(Stats).dump();
}
