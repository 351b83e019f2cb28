// The bridge from an interface client to its native client (not installed): QuillmorProxyLink,
// what the facade calls on a proxy, and QuillmorClientDotNetProxy<T>, the proxy that derives
// from the native client T and forwards its notifications to the facade's sinks.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/IConnectionClientEvent.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/NarrowCopy.h"
#include "ZerER/TriClientStats.h"
#include "ZerER/TriConnectUri.h"
#include "facade/ProcessLog.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace Tavrin::QuillmorDotNet {

class QuillmorProxyLink
{
public:
    virtual uint32_t Connect() = 0;
    virtual uint32_t Disconnect() = 0;
    // Nothing reaches the facade's sinks afterwards; drops the facade's reference.
    virtual void ReleaseClient() = 0;
    // The native client's statistics (TriClientStatsJson), and the interval at which they go
    // to the connection sink (CTriClient::StatsInterval).
    virtual std::string StatisticsJson() const = 0;
    virtual uint32_t StatisticsInterval(uint32_t Seconds) = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    ~QuillmorProxyLink() = default;
};

// The facade takes one reference when it makes the proxy and drops it in ReleaseClient(); the
// transport keeps its own while work is in flight, so the proxy may outlive the facade object.
//
// Delivery and release. A notification is forwarded to the sink while the proxy's lock is held,
// and ReleaseClient() sets the released flag under the same lock. So once ReleaseClient() has
// returned, no notification is being delivered and none will be: the facade may then destroy
// its sinks and itself. The lock is recursive, so a handler on the transport thread may release
// its own client. A released proxy that becomes connected after all (it was still connecting,
// or reconnecting after a break, when it was released) disconnects at once, so that no
// connection outlives its facade.
template <typename T> class QuillmorClientDotNetProxy : public T, public QuillmorProxyLink
{
public:
    // T is made from TArgs followed by the loggers, as the native clients' constructors take
    // them (a pool or an allowance, then the loggers): every line goes to the process log (see
    // QuillmorLog), none to a main logger.
    template <typename... TArgs>
    QuillmorClientDotNetProxy(const char* HostNameP, const char* UserIdP, const char* PasswordP,
                              IConnectionClientEvent* ConnEvent, int32_t Port, TArgs&&... More)
        : T(static_cast<TArgs&&>(More)..., ProcessLogSink(), TQmfRef<CQmfLogSink>()),
          m_HostName(HostNameP), m_UserId(UserIdP), m_Password(PasswordP), m_Port(Port),
          m_ConnEventP(ConnEvent), m_TransportKind(PortTransportKind(Port))
    {
        m_LockReady.store(true, std::memory_order_release);
    }

    uint32_t Connect() override
    {
        TriConnectUri Uri;
        Uri.SetHost(m_HostName.c_str());
        Uri.Port = static_cast<uint16_t>(m_Port);
        Uri.Transport = static_cast<TriTransportType>(m_TransportKind);
        return T::Connect(&Uri, m_UserId.c_str(), m_Password.c_str());
    }

    uint32_t Disconnect() override { return T::Disconnect(); }
    std::string StatisticsJson() const override { return TriClientStatsJson(T::Stats()); }
    uint32_t StatisticsInterval(uint32_t Seconds) override { return T::StatsInterval(Seconds); }

    void ReleaseClient() override
    {
        if (m_LockReady.load(std::memory_order_acquire)) {
            std::lock_guard<std::recursive_mutex> Guard(m_Lock);
            m_Released = true;
        }
        T::StatsInterval(0);
        T::Disconnect();
        Release();
    }

    bool ClientNotReleased() const
    {
        if (!m_LockReady.load(std::memory_order_acquire)) return false;
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        return !m_Released;
    }

    void AddRef() const override { T::AddRef(); }
    void Release() const override { T::Release(); }

    void Notify_Connect() override
    {
        if (!ForwardToSink([this] { m_ConnEventP->Notify_Connect(); })) T::Disconnect();
    }
    void Notify_ConnectFail(uint32_t FailCode) override
    {
        ForwardToSink(
            [this, FailCode] { m_ConnEventP->Notify_ConnectFail(FailCode, T::FailReason()); });
    }
    void Notify_Break() override
    {
        ForwardToSink([this] { m_ConnEventP->Notify_Break(); });
    }
    void Notify_Reconnect() override
    {
        if (!ForwardToSink([this] { m_ConnEventP->Notify_Reconnect(); })) T::Disconnect();
    }
    void Notify_Disconnect(uint32_t Result) override
    {
        ForwardToSink([this, Result] { m_ConnEventP->Notify_Disconnect(Result, T::FailReason()); });
    }
    void Notify_DisconnectFail(uint32_t Result) override
    {
        ForwardToSink(
            [this, Result] { m_ConnEventP->Notify_DisconnectFail(Result, T::FailReason()); });
    }

    void Notify_Stats(const TriClientStats& Stats) override
    {
        ForwardToSink(
            [this, &Stats] { m_ConnEventP->Notify_Statistics(TriClientStatsJson(Stats).c_str()); });
    }

    int32_t Port() const { return m_Port; }
    uint32_t TransportKind() const { return m_TransportKind; }

protected:
    // Runs Deliver under the lock unless the proxy was released; whether it ran. Interface
    // proxies forward their own notifications through it. An exception from Deliver (a
    // handler's) propagates to the caller, the lock released.
    template <typename Fn> bool ForwardToSink(Fn&& Deliver)
    {
        if (!m_LockReady.load(std::memory_order_acquire)) return false;
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        if (m_Released) return false;
        Deliver();
        return true;
    }

private:
    NarrowCopy m_HostName;
    NarrowCopy m_UserId;
    NarrowCopy m_Password;
    int32_t m_Port;
    IConnectionClientEvent* m_ConnEventP;
    uint32_t m_TransportKind;
    mutable std::recursive_mutex m_Lock;
    std::atomic<bool> m_LockReady{false};
    bool m_Released = false;
};

} // namespace Tavrin::QuillmorDotNet
