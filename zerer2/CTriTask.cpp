// The transport task: construction and pool sizing, thread start and end, deferred deletion,
// entropy and the SSL context.
#include "ZerER/CTriTask.h"

#include "Qmf/CQmfActorMonitor.h"
#include "Qmf/CQmfRepeatLimiter.h"
#include "Qmf/CQmfThreadPriority.h"
#include "Qmf/CQmfTicker.h"
#include "Qmf/QmfAssert.h"
#include "ZerER/CTriTxCell.h"
#include "zerer2/CTriEntropy.h"
#include "zerer2/TriTransportStop.h"

#include <ace/Log_Msg.h>
#include <ace/SSL/SSL_Context.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>

namespace {

// Creates the entropy gatherer once the task thread runs.
class CInitEntropyCmd : public CQmfCommand
{
public:
    explicit CInitEntropyCmd(CTriTask* TaskP) : m_TaskP(TaskP) {}
    void Execute() override { m_TaskP->InitEntropy(); }

private:
    CTriTask* m_TaskP;
};

struct CDeleteSample
{
    virtual ~CDeleteSample() = default;
};

} // namespace

// The task's own commands, the ticker's tick commands and the transmit cells come from the task
// pool. The serving side's objects join this list as they are built.
uint32_t CTriTask::PoolBufSize()
{
    return std::max<uint32_t>({64, CQmfTicker::BufPoolSize(),
                               uint32_t(sizeof(TTriDeleteCmd<CDeleteSample>)),
                               uint32_t(sizeof(CInitEntropyCmd)), uint32_t(sizeof(CTriEntropy)),
                               uint32_t(sizeof(CTriTxCell))});
}

CTriTask::CTriTask(uint32_t PoolSize, uint32_t MaxClients, uint32_t MaxServers,
                   const CTriCbThreadInit* InitP, const CTriCbThreadFini* FiniP,
                   TQmfRef<CQmfLogSink> LoggerP, CQmfTicker* GpsTickerP, CQmfActorMonitor* MonitorP,
                   bool LowPriority)
    : CQmfActorMit("ZerER", CQmfThreadPriority::FifoThreadFlags,
                   CQmfThreadPriority::FromHighest(ACE_SCHED_FIFO, LowPriority ? 15 : 4)),
      m_MaxClients(MaxClients), m_MaxServers(MaxServers), m_InitP(InitP), m_FiniP(FiniP),
      m_LoggerP(LoggerP), m_TickerP(GpsTickerP), m_OwnsTicker(GpsTickerP == nullptr)
{
    m_SslContextP = new ACE_SSL_Context;
    m_EventPoolP = new CTriEventPool;
    const uint32_t BufSize = PoolBufSize();
    m_PoolP = QmfCreateBufferPool(BufSize, std::max<uint32_t>(PoolSize / BufSize, 1), false,
                                  "ZerER", nullptr, false);
    if (m_OwnsTicker) m_TickerP = new CQmfTicker(nullptr, m_PoolP, TickIntervalMs, "ZerER");
    UseTimerClock(m_TickerP->TimeP());
    if (MonitorP) Monitor(MonitorP);
}

CTriTask::~CTriTask()
{
    Shutdown(true);
    if (m_OwnsTicker) delete m_TickerP;
    m_TickerP = nullptr;
    m_LoggerP = static_cast<CQmfLogSink*>(nullptr);
    delete m_SslContextP;
    m_SslContextP = nullptr;
    RunLateDeletes();
    m_EventPoolP = static_cast<CTriEventPool*>(nullptr);
    m_PoolP = static_cast<CQmfPool*>(nullptr);
}

uint32_t CTriTask::CurrentTime() const
{
    return m_TickerP ? m_TickerP->IntervalCnt() : 0;
}

void CTriTask::ServiceThreadInit()
{
    if (m_InitP) (*m_InitP)();
    m_TickerP->AddTask(this);
}

void CTriTask::Tick(uint32_t)
{
    QmfRepeatLimiter().Flush();
}

// A ticker of the task's own winds down while the task does; the destructor waits for it.
void CTriTask::BeginStop()
{
    if (m_OwnsTicker) m_TickerP->StopSoon();
    TriTransportStopping();
}

void CTriTask::ServiceThreadFini()
{
    m_TickerP->RemTask(this);
    if (m_FiniP) (*m_FiniP)();
    delete m_EntropyP;
    m_EntropyP = nullptr;
    RunLateDeletes();
}

void CTriTask::DeleteRefused(CQmfCommand* CmdP)
{
    const uint32_t State = RunState();
    if (!InMyThread() && (State == RunIdle || State == RunStopped)) {
        CmdP->Execute();
        return;
    }
    std::lock_guard<std::mutex> Lock(m_LateMutex);
    m_LateDeletes.emplace_back(CmdP);
}

void CTriTask::RunLateDeletes()
{
    std::vector<TQmfRef<CQmfCommand>> Late;
    {
        std::lock_guard<std::mutex> Lock(m_LateMutex);
        Late.swap(m_LateDeletes);
    }
    for (auto& CmdP : Late)
        CmdP->Execute();
}

void CTriTask::InitEntropy()
{
    if (!InMyThread()) {
        Qi(new (m_PoolP.Get()) CInitEntropyCmd(this));
        return;
    }
    if (m_EntropyP == nullptr) m_EntropyP = new (m_PoolP.Get()) CTriEntropy(this);
}

void CTriTask::KickEntropy()
{
    if (m_EntropyP) m_EntropyP->BuildEntropyB();
}

void CTriTask::SeedSsl(const void* SeedP, int Len)
{
    RAND_seed(SeedP, Len);
}

void CTriTask::LogError(const char* TextP)
{
    if (m_LoggerP)
        m_LoggerP->LogText('e', TextP);
    else
        ACE_ERROR((LM_ERROR, ACE_TEXT("%s\n"), TextP));
}

// TLS 1.2 or later for both roles. Load failures are logged with the file name and the SSL
// library's reason, never with the file's content.
void CTriTask::ConfigureSsl(const char* CertFileP, const char* KeyFileP)
{
    QMF_ASSERT(InMyThread());
    if (m_SslContextP->get_mode() == -1) m_SslContextP->set_mode(ACE_SSL_Context::SSLv23);
    SSL_CTX* CtxP = m_SslContextP->context();
    SSL_CTX_set_min_proto_version(CtxP, TLS1_2_VERSION);

    char Line[512];
    auto Fail = [&](const char* WhatP, const char* FileP) {
        char Reason[256];
        ERR_error_string_n(ERR_peek_last_error(), Reason, sizeof(Reason));
        ERR_clear_error();
        std::snprintf(Line, sizeof(Line), "Tri_Ssl: cannot load the %s from '%s': %s", WhatP,
                      FileP ? FileP : "(none)", Reason);
        LogError(Line);
    };
    const bool CertOk =
        CertFileP && SSL_CTX_use_certificate_file(CtxP, CertFileP, SSL_FILETYPE_PEM) == 1;
    if (!CertOk) Fail("certificate", CertFileP);
    // A key that does not belong to the certificate loaded with it is refused here too.
    if (!KeyFileP || SSL_CTX_use_PrivateKey_file(CtxP, KeyFileP, SSL_FILETYPE_PEM) != 1)
        Fail("private key", KeyFileP);
}
