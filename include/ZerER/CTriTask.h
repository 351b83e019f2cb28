// The transport task: the one thread on which every socket, connection, endpoint state change,
// transaction wheel and time-out of the process lives.
#pragma once

#include "Qmf/CQmfActorMit.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriCbThread.h"
#include "ZerER/CTriEventPool.h"
#include "ZerER/TTriDeleteCmd.h"
#include "ZerER/TriStart.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

class ACE_SSL_Context;
class CQmfActorMonitor;
class CQmfTicker;
class CTriEntropy;
struct TriConfig;

class CTriTask : public CQmfActorMit
{
public:
    static constexpr uint32_t WorkSizeBytes = 65536;
    // The task's own ticker: one tick per second.
    static constexpr uint32_t TickIntervalMs = 1000;

    // The thread asks for a real-time (first-in first-out) priority four levels below the
    // highest, fifteen with LowPriority; where that is refused it runs with default
    // scheduling. Without GpsTickerP the task makes and owns a one-second ticker; with it, the
    // task counts time in that ticker's ticks and the caller keeps the ticker alive until the
    // task is destroyed. The reactor's millisecond timers run on the local clock of the
    // ticker's time source: the monotonic clock of any real clock, the clock a test moves for
    // a CQmfManualTime.
    CTriTask(uint32_t PoolSize, uint32_t MaxClients, uint32_t MaxServers,
             const CTriCbThreadInit* InitP, const CTriCbThreadFini* FiniP,
             TQmfRef<CQmfLogSink> LoggerP, CQmfTicker* GpsTickerP, CQmfActorMonitor* MonitorP,
             bool LowPriority);
    ~CTriTask() override;

    // Buffer size of the task pool: the largest object the task allocates from it.
    static uint32_t PoolBufSize();

    // The ticker's tick number; every transport time-out is counted in these ticks.
    uint32_t CurrentTime() const;

    void ServerInc() { m_ServerCount.fetch_add(1); }
    void ServerDec() { m_ServerCount.fetch_sub(1); }
    void ClientInc(const TriConfig*) { m_ClientCount.fetch_add(1); }
    void ClientDec(const TriConfig*) { m_ClientCount.fetch_sub(1); }
    uint32_t ClientCount() const { return m_ClientCount.load(); }
    uint32_t ServerCount() const { return m_ServerCount.load(); }

    // Deferred deletion of a transport object: at once on the task thread; otherwise a delete
    // command carries it there, so it dies after any event being dispatched to it.
    template <typename T> void Delete(T* ObjP);
    // Deferred deletion that never deletes inside the caller's frame, not even on the task
    // thread: the object dies after the current event, so an object may hand itself (or the
    // owner of the pool it lives in) here from its own member functions and destructor.
    template <typename T> void DeleteLater(T* ObjP);
    // A delete command the task refused: run at once when the thread has ended (no event can
    // reach its object any more), otherwise when the thread ends.
    void DeleteRefused(CQmfCommand* CmdP);

    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }
    uint8_t* WorkP() { return m_Work; }
    static constexpr uint32_t WorkSize() { return WorkSizeBytes; }
    ACE_SSL_Context* SslContextP() const { return m_SslContextP; }
    // The events synchronous requests wait on.
    TQmfRef<CTriEventPool> EventPoolP() const { return m_EventPoolP; }
    CQmfLogSink* LoggerP() const { return m_LoggerP; }
    CQmfTicker* TickerP() const { return m_TickerP; }
    uint32_t MaxClients() const { return m_MaxClients; }
    uint32_t MaxServers() const { return m_MaxServers; }

    // Creates the entropy gatherer on the task thread (posted when called elsewhere).
    void InitEntropy();
    // On the task thread: stirs clock noise into the gatherer, if one runs.
    void KickEntropy();
    // Passes Len bytes to the SSL library's random seeding.
    static void SeedSsl(const void* SeedP, int Len);
    CTriEntropy* EntropyP() const { return m_EntropyP; }

    // Configures the task's SSL context on the task thread; see Tri_Ssl.
    void ConfigureSsl(const char* CertFileP, const char* KeyFileP);

protected:
    void ServiceThreadInit() override;
    // Writes the summaries of repeated failure lines whose window has ended.
    void Tick(uint32_t Time) override;
    // Ends every served port (their sessions with Stopped) and every connection, so that
    // clients see their sessions end with Stopped while the thread still runs.
    void BeginStop() override;
    void ServiceThreadFini() override;

private:
    void RunLateDeletes();
    void LogError(const char* TextP);

    uint8_t m_Work[WorkSizeBytes];
    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CTriEventPool> m_EventPoolP;
    ACE_SSL_Context* m_SslContextP = nullptr;
    uint32_t m_MaxClients;
    uint32_t m_MaxServers;
    const CTriCbThreadInit* m_InitP;
    const CTriCbThreadFini* m_FiniP;
    TQmfRef<CQmfLogSink> m_LoggerP;
    CQmfTicker* m_TickerP;
    bool m_OwnsTicker;
    CTriEntropy* m_EntropyP = nullptr;
    std::atomic<uint32_t> m_ServerCount{0};
    std::atomic<uint32_t> m_ClientCount{0};
    std::mutex m_LateMutex;
    std::vector<TQmfRef<CQmfCommand>> m_LateDeletes;
};

template <typename T> void CTriTask::Delete(T* ObjP)
{
    if (ObjP && InMyThread())
        delete ObjP;
    else
        DeleteLater(ObjP);
}

template <typename T> void CTriTask::DeleteLater(T* ObjP)
{
    if (ObjP == nullptr) return;
    CQmfCommand* CmdP;
    try {
        CmdP = new (m_PoolP.Get()) TTriDeleteCmd<T>(this, ObjP);
    } catch (const std::bad_alloc&) {
        CmdP = new TTriDeleteCmd<T>(this, ObjP);
    }
    Qi(CmdP);
}

// The last reference to a counted transport object is gone: a running task deletes it after the
// current event, and without a task it is deleted at once.
template <typename T> void TriDeleteReleased(T* ObjP)
{
    {
        CTriTaskLock Lock;
        if (Lock.TaskP()) {
            Lock.TaskP()->DeleteLater(ObjP);
            return;
        }
    }
    delete ObjP;
}

template <typename T> void TTriDeleteCmd<T>::Discard(uint32_t)
{
    m_TaskP->DeleteRefused(this);
}
