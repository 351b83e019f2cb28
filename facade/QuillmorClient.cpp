// QuillmorClient: construction checks, the connection events and the base part of disposal;
// QuillmorClientEvent, the sink that raises them.
#include "Tavrin/QuillmorClient.h"

#include "Tavrin/ModulePorts.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/QuillmorClientEvent.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

// Holds the host, user and password of a connection and turns native notifications into public
// events. QuillmorClientEvent receives a notification and calls the matching Notify method here,
// which builds the arguments and passes them to an On method, and that raises the event. Reasons
// are stored under their own lock, so LastReason() can be read from other threads. Dispose()
// clears the stored texts and destroys the sink; it runs from the destructor and after a failed
// construction.
QuillmorClient::QuillmorClient(StringArg hostName, StringArg userId, StringArg password,
                               ModuleType module, TransportType transport)
    : m_HostName(hostName.IsNull() ? "" : hostName.c_str())
{
    try {
        // The checks run after m_HostName was initialized, which is why that initializer handles a
        // null host itself.
        RequireText(hostName, "HostName");
        RequireText(userId, "UserId");
        RequireText(password, "Password");
        m_strHost.Assign(hostName.c_str());
        m_strId.Assign(userId.c_str());
        m_strPass.Assign(password.c_str());
        m_Port = ModulePort(module, transport);
        try {
            m_ConnEvent = std::make_unique<QuillmorClientEvent>(*this);
        } catch (const std::bad_alloc&) {
            throw OutOfMemoryException(
                "Internal Quillmor client event object could not be created.");
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the copies made
        // so far are cleared here before the exception goes on.
        QuillmorClient::Dispose();
        throw;
    }
}

QuillmorClient::~QuillmorClient()
{
    // The qualified call runs just this class's part; derived parts are already destroyed at this
    // point.
    QuillmorClient::Dispose();
}

void QuillmorClient::Dispose()
{
    // The mutex is recursive, so a thread that already holds it can dispose without deadlock. A
    // repeated call stops at the flag.
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    if (m_Disposed) return;
    m_strHost.Clear();
    m_strId.Clear();
    m_strPass.Clear();
    // A native proxy keeps only a raw pointer to its sink, so it must have been released through
    // ReleaseClient() before this point.
    m_ConnEvent.reset();
    m_Disposed = true;
}

// Raises the event with the sender and arguments it is given; NotifyConnect() supplies this client
// and the shared empty arguments.
void QuillmorClient::OnConnect(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args)
{
    ConnectEvent.Raise(sender, args);
}

void QuillmorClient::OnConnectFail(QuillmorClient& sender,
                                   const std::shared_ptr<ConnectionEventArgs>& args)
{
    ConnectFailEvent.Raise(sender, args);
}

void QuillmorClient::OnBreak(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args)
{
    BreakEvent.Raise(sender, args);
}

void QuillmorClient::OnReconnect(QuillmorClient& sender, const std::shared_ptr<EventArgs>& args)
{
    ReconnectEvent.Raise(sender, args);
}

void QuillmorClient::OnDisconnect(QuillmorClient& sender,
                                  const std::shared_ptr<ConnectionEventArgs>& args)
{
    DisconnectEvent.Raise(sender, args);
}

void QuillmorClient::OnDisconnectFail(QuillmorClient& sender,
                                      const std::shared_ptr<ConnectionEventArgs>& args)
{
    DisconnectFailEvent.Raise(sender, args);
}

// Returns a copy made under the lock, so a notification on another thread cannot change the text
// while the caller reads it.
std::string QuillmorClient::LastReason() const
{
    std::lock_guard<std::mutex> Guard(m_ReasonLock);
    return m_LastReason;
}

void QuillmorClient::NoteReason(const char* reason)
{
    std::lock_guard<std::mutex> Guard(m_ReasonLock);
    // Null is stored as an empty string, which is how a successful connect or reconnect erases an
    // earlier reason.
    m_LastReason = reason ? reason : "";
}

void QuillmorClient::NotifyConnect()
{
    // Cleared before the event, so a handler calling LastReason() no longer sees the reason of an
    // earlier failure.
    NoteReason(nullptr);
    OnConnect(*this, EventArgs::Empty());
}

void QuillmorClient::NotifyConnectFail(int64_t resultCode, const char* reason)
{
    // Stored before the event is raised, so handlers find the same text in LastReason() and in
    // their arguments.
    NoteReason(reason);
    OnConnectFail(*this, std::make_shared<ConnectionEventArgs>(resultCode, reason ? reason : ""));
}

void QuillmorClient::OnStatistics(QuillmorClient& sender,
                                  const std::shared_ptr<StatisticsEventArgs>& args)
{
    StatisticsEvent.Raise(sender, args);
}

// The proxy passes text from a temporary string, so json is valid only until this call returns.
void QuillmorClient::NotifyStatistics(const char* json)
{
    OnStatistics(*this, std::make_shared<StatisticsEventArgs>(json));
}

// Leaves LastReason() as it was, since a break arrives without a reason.
void QuillmorClient::NotifyBreak()
{
    OnBreak(*this, EventArgs::Empty());
}

void QuillmorClient::NotifyReconnect()
{
    NoteReason(nullptr);
    OnReconnect(*this, EventArgs::Empty());
}

void QuillmorClient::NotifyDisconnect(int64_t resultCode, const char* reason)
{
    NoteReason(reason);
    OnDisconnect(*this, std::make_shared<ConnectionEventArgs>(resultCode, reason ? reason : ""));
}

// The reason travels only in the event arguments; LastReason() keeps its previous text.
void QuillmorClient::NotifyDisconnectFail(int64_t resultCode, const char* reason)
{
    OnDisconnectFail(*this,
                     std::make_shared<ConnectionEventArgs>(resultCode, reason ? reason : ""));
}

// Runs on the notifying thread while the proxy holds its lock, so a slow handler delays a
// ReleaseClient() call made from another thread.
void QuillmorClientEvent::Notify_Connect()
{
    m_ClientP->NotifyConnect();
}

void QuillmorClientEvent::Notify_ConnectFail(uint32_t FailCode, const char* ReasonP)
{
    // The native code is 32 bits and the public one int64_t, so QuillmorWideCode() converts it
    // before the client sees it.
    m_ClientP->NotifyConnectFail(QuillmorWideCode(FailCode), ReasonP);
}

void QuillmorClientEvent::Notify_Break()
{
    m_ClientP->NotifyBreak();
}

void QuillmorClientEvent::Notify_Statistics(const char* JsonP)
{
    m_ClientP->NotifyStatistics(JsonP);
}

void QuillmorClientEvent::Notify_Reconnect()
{
    m_ClientP->NotifyReconnect();
}

void QuillmorClientEvent::Notify_Disconnect(uint32_t ResultCode, const char* ReasonP)
{
    m_ClientP->NotifyDisconnect(QuillmorWideCode(ResultCode), ReasonP);
}

void QuillmorClientEvent::Notify_DisconnectFail(uint32_t ResultCode, const char* ReasonP)
{
    m_ClientP->NotifyDisconnectFail(QuillmorWideCode(ResultCode), ReasonP);
}

} // namespace Tavrin::QuillmorDotNet
