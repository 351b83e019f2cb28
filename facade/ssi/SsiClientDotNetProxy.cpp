// The system status proxy: backup and restore with their pending records, and the forwarding
// of the native client's notifications to the facade's sink.
#include "facade/ssi/SsiClientDotNetProxy.h"

#include "Tavrin/SsiEnumerations.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Tavrin::QuillmorDotNet {

namespace {

// Starts the request if none of its kind is outstanding.
template <typename ResponseT, typename StartFn>
bool StartOutcome(SsiClientDotNetProxy* ProxyP, std::atomic<CSsiRspRx_General*>& Pending,
                  StartFn&& Start)
{
    // Made before the slot is claimed, because the exchange needs its address.
    auto* RspP = new ResponseT(ProxyP);
    CSsiRspRx_General* None = nullptr;
    // Test and claim are one atomic step. Of two callers at once, one finds null and puts in its
    // receiver; the other deletes its own unused receiver and returns false. A separate load and
    // store could let both start.
    if (!Pending.compare_exchange_strong(None, RspP)) {
        delete RspP;
        return false;
    }
    // The slot must be taken first, since a reply may come before Start returns: it would clear
    // the slot too early, and a later store would block every further request. RspP must not be
    // used after this call, as Reply deletes it.
    Start(RspP);
    return true;
}

} // namespace

SsiOutcomeResponse::SsiOutcomeResponse(SsiClientDotNetProxy* ProxyP, const char* NameP,
                                       NotifyFn Notify)
    : CSsiRspRx_General(ProxyP, NameP), m_ProxyP(ProxyP), m_Notify(Notify)
{
}

void SsiOutcomeResponse::Reply(uint32_t Result)
{
    (m_ProxyP->*m_Notify)(Result);
    // Requires an object made with new, as StartOutcome does; no member may be touched after this
    // line.
    delete this;
}

SsiBackupResponse::SsiBackupResponse(SsiClientDotNetProxy* ProxyP)
    : SsiOutcomeResponse(ProxyP, "System Backup", &SsiClientDotNetProxy::Notify_SystemBackup)
{
}

SsiRestoreResponse::SsiRestoreResponse(SsiClientDotNetProxy* ProxyP)
    : SsiOutcomeResponse(ProxyP, "System Restore", &SsiClientDotNetProxy::Notify_SystemRestore)
{
}

SsiClientDotNetProxy::SsiClientDotNetProxy(const char* HostNameP, const char* UserIdP,
                                           const char* PasswordP, ISsiClientEvent* SsiEventP,
                                           IConnectionClientEvent* ConnEventP, int32_t Port)
    : QuillmorClientDotNetProxy<CSsiClient>(HostNameP, UserIdP, PasswordP, ConnEventP, Port),
      m_SsiEventP(SsiEventP)
{
}

template <typename Fn> void SsiClientDotNetProxy::Forward(Fn&& Deliver)
{
    if (!m_SsiEventP) return;
    try {
        ForwardToSink(Deliver);
    } catch (...) {
    }
}

bool SsiClientDotNetProxy::SystemBackup(const char* PathP, uint32_t ModuleMask)
{
    return StartOutcome<SsiBackupResponse>(this, m_PendingBackup, [&](CSsiRspRx_General* RspP) {
        CSsiClient::SystemBackup(PathP, ModuleMask, RspP);
    });
}

bool SsiClientDotNetProxy::SystemRestore(const char* PathP, uint32_t ModuleMask)
{
    return StartOutcome<SsiRestoreResponse>(this, m_PendingRestore, [&](CSsiRspRx_General* RspP) {
        CSsiClient::SystemRestore(PathP, ModuleMask, RspP);
    });
}

void SsiClientDotNetProxy::Notify_SystemBackup(uint32_t Result)
{
    // Cleared before delivery, so a handler can start the next backup, and cleared even if the
    // delivery is dropped. The receiver is not freed here, as Reply deletes it after this returns.
    m_PendingBackup.store(nullptr);
    Forward([&] { m_SsiEventP->Notify_SystemBackup(Result); });
}

void SsiClientDotNetProxy::Notify_SystemRestore(uint32_t Result)
{
    m_PendingRestore.store(nullptr);
    Forward([&] { m_SsiEventP->Notify_SystemRestore(Result); });
}

void SsiClientDotNetProxy::Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                                            uint32_t DataVersion)
{
    // An action without a name in the table is still delivered, as 0, whereas a module state
    // without one is dropped below.
    const uint32_t Known =
        QmfEnumName(SsiFileActionNames, SsiFileAction(Action)) ? uint32_t(Action) : 0;
    Forward([&] { m_SsiEventP->Notify_FileEvent(FileNameP ? FileNameP : "", Known, DataVersion); });
}

void SsiClientDotNetProxy::Notify_ModuleEvent(uint32_t Key, SsiModuleState State)
{
    if (!QmfEnumName(SsiModStateNames, SsiModState(State))) return;
    Forward([&] { m_SsiEventP->Notify_ModuleEvent(Key, State); });
}

void SsiClientDotNetProxy::Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP)
{
    if (!SummaryP) return;
    const uint32_t Count = std::min(SummaryP->AlarmCount(), SummaryP->Capacity());
    std::vector<_SsiAlarmData> Alarms;
    // Reserving allocates for all entries at once, so the pushes below need no more memory. If it
    // fails, the notification is dropped and the exception goes no further.
    try {
        Alarms.reserve(Count);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (uint32_t i = 0; i < Count; ++i) {
        const SsiAlarm& A = *SummaryP->AlarmP(i);
        Alarms.push_back({A.Key.Code, A.Key.Module, A.Key.Location, A.Level, A.CreateTime,
                          A.ChangeTime, A.Count});
    }
    // The array lives only until this method returns, so the sink must copy what it keeps. An
    // empty summary is still delivered, with a count of 0.
    Forward([&] {
        m_SsiEventP->Notify_AlarmEvent(Alarms.data(), static_cast<uint32_t>(Alarms.size()));
    });
}

void SsiClientDotNetProxy::Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge*) {}

} // namespace Tavrin::QuillmorDotNet
