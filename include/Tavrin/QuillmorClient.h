// QuillmorClient: the base of the interface clients: argument checks, the server port chosen
// from module and transport, the six connection events and disposal.
#pragma once

#include "Tavrin/Event.h"
#include "Tavrin/EventArgs.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/NarrowCopy.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Tavrin::QuillmorDotNet {

class QuillmorClientEvent;
class QuillmorInterfaceClient;

// Only the interface clients (through QuillmorInterfaceClient) derive from it. The events are
// raised on the transport thread (see Event.h); a handler must not block it and must not make
// a synchronous request. A client must outlive the calls of its handlers: Dispose() (which the
// destructor calls) waits for a notification that is being delivered, so a handler may dispose
// its own client but must not destroy it.
class QuillmorClient
{
public:
    using ConnectionEventArgs = Tavrin::QuillmorDotNet::ConnectionEventArgs;
    using EventHandler = Event<QuillmorClient>::Handler;
    using ConnectFailEventHandler = Event<QuillmorClient, ConnectionEventArgs>::Handler;
    using DisconnectEventHandler = Event<QuillmorClient, ConnectionEventArgs>::Handler;
    using DisconnectFailEventHandler = Event<QuillmorClient, ConnectionEventArgs>::Handler;
    using StatisticsEventHandler = Event<QuillmorClient, StatisticsEventArgs>::Handler;

    virtual ~QuillmorClient();
    QuillmorClient(const QuillmorClient&) = delete;
    QuillmorClient& operator=(const QuillmorClient&) = delete;

    // The host name as it was given to the constructor.
    const std::string& HostName() const noexcept { return m_HostName; }

    // Idempotent, under the client's lock.
    virtual void Dispose();

private:
    // Declared first: the events are made with it.
    mutable std::recursive_mutex m_Lock;

public:
    Event<QuillmorClient> ConnectEvent{m_Lock};
    Event<QuillmorClient, ConnectionEventArgs> ConnectFailEvent{m_Lock};
    Event<QuillmorClient> BreakEvent{m_Lock};
    Event<QuillmorClient> ReconnectEvent{m_Lock};
    Event<QuillmorClient, ConnectionEventArgs> DisconnectEvent{m_Lock};
    Event<QuillmorClient, ConnectionEventArgs> DisconnectFailEvent{m_Lock};
    // On the interval set with QuillmorInterfaceClient::SetStatisticsInterval (a native
    // extension; docs/api.md).
    Event<QuillmorClient, StatisticsEventArgs> StatisticsEvent{m_Lock};

protected:
    // Each calls the event's handlers in subscription order.
    virtual void OnConnect(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args);
    virtual void OnConnectFail(QuillmorClient& sender,
                               const std::shared_ptr<ConnectionEventArgs>& args);
    virtual void OnBreak(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args);
    virtual void OnReconnect(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args);
    virtual void OnDisconnect(QuillmorClient& sender,
                              const std::shared_ptr<ConnectionEventArgs>& args);
    virtual void OnDisconnectFail(QuillmorClient& sender,
                                  const std::shared_ptr<ConnectionEventArgs>& args);
    virtual void OnStatistics(QuillmorClient& sender,
                              const std::shared_ptr<StatisticsEventArgs>& args);

private:
    friend class QuillmorClientEvent;
    friend class QuillmorInterfaceClient;

    // Checks, in order: hostName, userId, password (ArgumentNullException), module
    // (ArgumentOutOfRangeException); any transport other than Tcp is SSL.
    QuillmorClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                   TransportType transport);

    // From the connection sink, on the transport thread.
    void NotifyConnect();
    void NotifyConnectFail(int64_t resultCode, const char* reason);
    void NotifyBreak();
    void NotifyReconnect();
    void NotifyDisconnect(int64_t resultCode, const char* reason);
    void NotifyDisconnectFail(int64_t resultCode, const char* reason);
    void NotifyStatistics(const char* json);
    void NoteReason(const char* reason);

    // Why the last connection failed or ended (empty once connected again, or after a requested
    // disconnect), for the requests that fail for want of a connection.
    std::string LastReason() const;

    int64_t m_Port = 0;
    NarrowCopy m_strHost;
    NarrowCopy m_strId;
    NarrowCopy m_strPass;
    std::atomic<bool> m_Disposed{false};
    std::unique_ptr<QuillmorClientEvent> m_ConnEvent;
    std::string m_HostName;
    mutable std::mutex m_ReasonLock;
    std::string m_LastReason;
};

} // namespace Tavrin::QuillmorDotNet
