// A watchdog over actors and plain threads: it pings them and reports those that stay silent.
#pragma once

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/os_include/os_pthread.h>

#include <cstdint>
#include <map>
#include <vector>

class CQmfActor;
class CQmfLogSink;

// All operations are serialised on one recursive mutex.
class CQmfActorMonitor
{
public:
    struct ThreadCell
    {
        char Name[32];
        uint8_t PushedBack;
    };

    CQmfActorMonitor() = default;
    CQmfActorMonitor(const CQmfActorMonitor&) = delete;
    CQmfActorMonitor& operator=(const CQmfActorMonitor&) = delete;

    void RegisterActor(CQmfActor* ActorP);
    void UnregisterActor(CQmfActor* ActorP);
    // Registers or removes the calling thread.
    void RegisterThread(const char* NameP);
    void UnregisterThread();

    // Clears the pong count and every thread's flag, then pings every actor.
    void Ping();
    void PongActor();
    // The calling (registered) thread answers a ping.
    void PushbackThread();
    uint32_t PongsLeft();
    // Logs "Actor %s has stopped" and "Thread %s has stopped" at level 'e' for the silent ones.
    void Report(CQmfLogSink* LoggerP);

private:
    std::map<ACE_thread_t, ThreadCell> m_ThreadMap;
    std::vector<CQmfActor*> m_Actors;
    uint32_t m_PongCount = 0;
    ACE_Recursive_Thread_Mutex m_Mutex;
};
