// QuillmorInterfaceClient: what every interface client (SsiClient, SqiClient, ...) shares on top
// of QuillmorClient: its native proxy and interface sink, their creation, Connect, Disconnect,
// the disposed check and disposal.
#pragma once

#include "Qmf/TQmfRef.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QuillmorClient.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Tavrin::QuillmorDotNet {

class IConnectionClientEvent;
class QuillmorInterfaceEvent;
class QuillmorProxyLink;

// What the proxy of an interface client is made from.
struct QuillmorProxyArgs
{
    const char* HostNameP;
    const char* UserIdP;
    const char* PasswordP;
    // The interface's own sink; null for an interface without unsolicited notifications.
    QuillmorInterfaceEvent* ClientEventP;
    IConnectionClientEvent* ConnEventP;
    int32_t Port;
};

// The proxy of an interface client, of its class ProxyT, with a reference held for one operation
// (see QuillmorInterfaceClient::LiveAs).
template <typename ProxyT> class TLiveProxy
{
public:
    explicit TLiveProxy(TQmfRef<QuillmorProxyLink> RefP) : m_RefP(std::move(RefP)) {}
    ProxyT* operator->() const { return static_cast<ProxyT*>(m_RefP.Get()); }

private:
    TQmfRef<QuillmorProxyLink> m_RefP;
};

class QuillmorInterfaceClient : public QuillmorClient
{
public:
    // A subclass's destructor calls Dispose() first, so that no notification reaches members
    // that are already gone.
    ~QuillmorInterfaceClient() override;

    // Posts the connection request; the outcome arrives as ConnectEvent or ConnectFailEvent.
    // A refusal (already connecting or connected, disconnecting, transport not started) raises
    // GeneralException with its code.
    void Connect();
    // Connects and waits up to timeoutMs (positive) for the outcome, so that a program can go
    // on at once. A refusal, a connect or login that fails, or no outcome in time
    // (ConnectionTimeout; that attempt goes on, and its outcome still arrives as an event)
    // raises GeneralException with the code and, in Reason(), why. On the transport thread
    // (inside an event handler) it refuses with Deadlock.
    void ConnectAndWait(int32_t timeoutMs);
    // Posts the disconnection; the outcome arrives as DisconnectEvent or DisconnectFailEvent.
    void Disconnect();
    // The client's runtime figures as one JSON object: state, connects, reconnects, breaks,
    // requests sent, answered, timed out and refused for congestion, requests pending, round
    // trip percentiles and bytes in and out (a native extension; docs/api.md).
    std::string StatisticsJson() const;
    // From seconds (at most 4294967295) on, StatisticsEvent brings the same figures every
    // seconds on the transport thread, connected or not; 0 (the default) stops it, as does
    // Dispose(). A native extension (docs/api.md).
    void SetStatisticsInterval(int64_t seconds);
    // Releases the proxy (after which no notification reaches this client, and one being
    // delivered has returned), destroys the interface sink, then the rest of the client.
    // Idempotent.
    void Dispose() override;

protected:
    using SinkMaker = std::function<QuillmorInterfaceEvent*()>;
    using ProxyMaker = std::function<QuillmorProxyLink*(const QuillmorProxyArgs&)>;

    // FullTypeNameP (a literal, such as "Tavrin.QuillmorDotNet.SsiClient") names the class in
    // ObjectDisposedException. Runs QuillmorClient's constructor; the subclass's constructor
    // then calls CreateNative.
    QuillmorInterfaceClient(const char* FullTypeNameP, StringArg hostName, StringArg userId,
                            StringArg password, ModuleType module, TransportType transport);

    // Makes the interface sink (when MakeSink is given) and the proxy, taking the facade's
    // reference on it. Allocation failures raise OutOfMemoryException ("Internal client event
    // object could not be created.", "Internal proxy could not be created."); whatever raises,
    // the client is disposed before the error propagates.
    void CreateNative(const ProxyMaker& MakeProxy, const SinkMaker& MakeSink = nullptr);

    // The proxy, with a reference held for one operation; ObjectDisposedException once the
    // client is disposed.
    TQmfRef<QuillmorProxyLink> LiveProxy() const;
    // The same as the subclass's proxy class ProxyT.
    template <typename ProxyT> TLiveProxy<ProxyT> LiveAs() const
    {
        return TLiveProxy<ProxyT>(LiveProxy());
    }
    // ObjectDisposedException once the client is disposed.
    void ThrowIfDisposed() const;
    // GeneralException for a non-zero native result; one that says there is no connection
    // (NoConnection, SessionEnded) carries the reason the last connection failed or ended.
    void ThrowOnFailure(uint32_t Result) const;

    const char* FullTypeNameP() const noexcept { return m_FullTypeNameP; }
    // The client's lock (its object monitor), for the events a subclass adds.
    std::recursive_mutex& ClientLock() const noexcept { return m_Lock; }
    QuillmorInterfaceEvent* ClientEventP() const noexcept { return m_ClientEvent.get(); }

private:
    // The proxy, or ObjectDisposedException once the client is disposed; the lock is held.
    QuillmorProxyLink& LockedProxy() const;
    [[noreturn]] void ThrowDisposed() const;

    const char* m_FullTypeNameP;
    QuillmorProxyLink* m_Proxy = nullptr;
    std::unique_ptr<QuillmorInterfaceEvent> m_ClientEvent;
    bool m_Disposing = false;
};

} // namespace Tavrin::QuillmorDotNet
