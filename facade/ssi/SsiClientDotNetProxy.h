// The system status client's proxy (not installed): SsiClientDotNetProxy, the native client
// that forwards file, module, alarm, backup and restore notifications to the facade's sink,
// and SsiBackupResponse and SsiRestoreResponse, the receivers of one backup or restore.
#pragma once

#include "Interface/CSsiClient.h"
#include "Interface/CSsiRspRx.h"
#include "Tavrin/ISsiClientEvent.h"
#include "facade/QuillmorClientDotNetProxy.h"

#include <atomic>
#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class SsiClientDotNetProxy;

// Hands the outcome of its request to the proxy, then deletes itself. The transport's hold on
// the endpoint (every receiver has one) keeps the proxy alive until then.
class SsiOutcomeResponse : public CSsiRspRx_General
{
public:
    using NotifyFn = void (SsiClientDotNetProxy::*)(uint32_t Result);

    SsiOutcomeResponse(SsiClientDotNetProxy* ProxyP, const char* NameP, NotifyFn Notify);
    void Reply(uint32_t Result) override;

private:
    SsiClientDotNetProxy* m_ProxyP;
    NotifyFn m_Notify;
};

class SsiBackupResponse final : public SsiOutcomeResponse
{
public:
    explicit SsiBackupResponse(SsiClientDotNetProxy* ProxyP);
};

class SsiRestoreResponse final : public SsiOutcomeResponse
{
public:
    explicit SsiRestoreResponse(SsiClientDotNetProxy* ProxyP);
};

// The file, module and alarm notifications reach the sink only while the client is not
// released (see QuillmorClientDotNetProxy); an exception that a handler raises there ends at
// this boundary, so that it never unwinds through the transport thread. A challenge from the
// server is not answered: its request runs into its time-out.
class SsiClientDotNetProxy final : public QuillmorClientDotNetProxy<CSsiClient>
{
public:
    SsiClientDotNetProxy(const char* HostNameP, const char* UserIdP, const char* PasswordP,
                         ISsiClientEvent* SsiEventP, IConnectionClientEvent* ConnEventP,
                         int32_t Port);

    // False when one of its kind is outstanding; otherwise starts it and returns true. The
    // outcome arrives through Notify_SystemBackup or Notify_SystemRestore.
    bool SystemBackup(const char* PathP, uint32_t ModuleMask);
    bool SystemRestore(const char* PathP, uint32_t ModuleMask);
    // The outcome of the outstanding request; another may start from here on.
    void Notify_SystemBackup(uint32_t Result);
    void Notify_SystemRestore(uint32_t Result);

    void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                          uint32_t DataVersion) override;
    // States beyond the nine plain ones (the redundancy states) are not forwarded.
    void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) override;
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) override;
    void Notify_Challenge(TQmfRef<CTriOda> BufP, CSsiRspTx_Challenge* RspP) override;

private:
    // Runs Deliver through the released check, dropping what it raises.
    template <typename Fn> void Forward(Fn&& Deliver);

    ISsiClientEvent* m_SsiEventP;
    std::atomic<CSsiRspRx_General*> m_PendingBackup{nullptr};
    std::atomic<CSsiRspRx_General*> m_PendingRestore{nullptr};
};

} // namespace Tavrin::QuillmorDotNet
