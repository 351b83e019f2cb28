// Start and stop of the transport task, and the process-wide operations on it.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <functional>

class CQmfActorMonitor;
class CQmfTicker;
class CTriCbThreadFini;
class CQmfCommand;
class CQmfSyncCmd;
class CTriCbThreadInit;
class CTriTask;

// Creates and starts the task (once: while a task exists further calls return 0 and change
// nothing). Returns 0, also when the task thread could not start.
//
// GpsTickerP drives the task's time instead of its own one-second ticker: every transport
// time-out is counted in its ticks, so a ticker with a short interval makes second-long
// protocol time-outs pass in milliseconds. Tests do
//     QmfStartAce(0, 0, false);                  // the ticker is an ACE thread
//     {
//         CQmfTicker Fast(nullptr, QmfCreateMallocPool(0), 10, "Fast");   // 10 ms ticks
//         Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), &Fast, nullptr, false);
//         ...
//         Tri_Stop();                            // before Fast goes out of scope
//     }
//     QmfStopAce();
// and a CQmfTicker on a CQmfManualTime makes the ticks follow a clock the test moves by hand,
// and with them the task's millisecond timers (connect, login and handshake time-outs).
uint32_t Tri_Start(uint32_t MaxClients, uint32_t MaxServers, const CTriCbThreadInit* InitP,
                   const CTriCbThreadFini* FiniP, TQmfRef<CQmfLogSink> LoggerP,
                   CQmfTicker* GpsTickerP, CQmfActorMonitor* MonitorP, bool LowPriority);

// Waits until the task's inbox is empty, stops its thread and destroys it; 0. Without a task it
// does nothing. Called on the task's own thread it refuses with TriRc::Deadlock.
uint32_t Tri_Stop();

// The task's client count; 0 without a task.
uint32_t Tri_ClientCount();

// Configures the task's SSL context (TLS 1.2 or later, both roles) with the PEM certificate and
// private key, on the task thread. Failures to load either are logged, not returned: 0 once
// done, TriRc::Stopped without a running task. TLS streams made without a context of their own
// take this one, so served TLS ports present this certificate (see CTriSockSsl).
uint32_t Tri_Ssl(const char* CertFileP, const char* KeyFileP);

// The task's tick number; 0 without a task.
uint32_t Tri_CurrentTime();

// The task, or null. Only for code that runs between Tri_Start and Tri_Stop.
CTriTask* Tri_TaskP();

// Keeps Tri_Stop from taking the task away while held: code that may run on any thread reaches
// the task through one. Hold it briefly (never across a wait), and never on the task thread
// around anything that could delete transport objects. To wait for work on the task, use
// Tri_RunOnTask, which holds the lock only while posting.
class CTriTaskLock
{
public:
    CTriTaskLock();
    ~CTriTaskLock();
    CTriTaskLock(const CTriTaskLock&) = delete;
    CTriTaskLock& operator=(const CTriTaskLock&) = delete;
    // The task, or null when there is none.
    CTriTask* TaskP() const { return m_TaskP; }

private:
    CTriTask* m_TaskP;
};

// Posts a command to the task: 0, or TriRc::Stopped when no task runs (the command is then
// discarded with that code and dropped). A null command is ignored.
uint32_t Tri_Qi(CQmfCommand* CmdP);

// Runs the command on the task thread and waits for its result (on the task thread itself, at
// once). TriRc::Stopped when no task runs, or when the task stops before running it. Takes a
// reference on the command for the duration.
uint32_t Tri_RunOnTask(CQmfSyncCmd* CmdP);
// Runs Fn on the task thread and waits for it: 0, or TriRc::Stopped as above (Fn did not run).
uint32_t Tri_RunOnTask(const std::function<void()>& Fn);

// The transport library's version number.
uint32_t TriLibVersion();

// Aborts the process with "Library Version Mismatch on 'Qmf'" unless the framework library is
// the version this transport was built for.
void TriLibVersionCheckCascade();
