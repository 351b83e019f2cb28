// The shared part of the interface clients: creation of sink and proxy, Connect, Disconnect,
// the disposed check and disposal.
#include "Tavrin/QuillmorInterfaceClient.h"

#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "facade/FacadeText.h"
#include "facade/QuillmorClientDotNetProxy.h"
#include "facade/QuillmorClientEvent.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// The outcome of one ConnectAndWait, shared with its handlers: a raise that is under way when
// the wait ends may still reach them.
struct ConnectOutcome
{
    std::mutex Lock;
    std::condition_variable Cv;
    bool Done = false;
    int64_t Code = 0;
    std::string Reason;

    // The first result wins: if a failure has settled the outcome, a later connect notification
    // changes nothing, and the waiting thread reads one consistent code and reason.
    void Settle(int64_t ResultCode, const std::string& Why)
    {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Done) return;
        Done = true;
        Code = ResultCode;
        Reason = Why;
        Cv.notify_all();
    }
};

// The task lock is held while the task is questioned. Without a running transport there is no
// task, and the answer is false.
bool OnTransportThread()
{
    CTriTaskLock Task;
    return Task.TaskP() && Task.TaskP()->InMyThread();
}

} // namespace

QuillmorInterfaceClient::QuillmorInterfaceClient(const char* FullTypeNameP, StringArg hostName,
                                                 StringArg userId, StringArg password,
                                                 ModuleType module, TransportType transport)
    : QuillmorClient(hostName, userId, password, module, transport), m_FullTypeNameP(FullTypeNameP)
{
}

QuillmorInterfaceClient::~QuillmorInterfaceClient()
{
    // Does nothing if a derived destructor has already disposed the client, as BdiClient's does.
    QuillmorInterfaceClient::Dispose();
}

// The sink is made before the proxy because the proxy's arguments carry the sink's address.
// Whatever fails on the way, the parts already made are disposed and the exception goes on to the
// caller.
void QuillmorInterfaceClient::CreateNative(const ProxyMaker& MakeProxy, const SinkMaker& MakeSink)
{
    try {
        // An empty MakeSink is allowed, for interfaces without notifications of their own; the
        // proxy is then given a null sink.
        if (MakeSink) {
            QuillmorInterfaceEvent* SinkP = nullptr;
            // A bad_alloc and a null result both end in the OutOfMemoryException below. Other
            // exceptions pass straight to the outer handler.
            try {
                SinkP = MakeSink();
            } catch (const std::bad_alloc&) {
            }
            if (!SinkP)
                throw OutOfMemoryException("Internal client event object could not be created.");
            m_ClientEvent.reset(SinkP);
        }
        const QuillmorProxyArgs Args{m_strHost.c_str(), m_strId.c_str(),
                                     m_strPass.c_str(), m_ClientEvent.get(),
                                     m_ConnEvent.get(), static_cast<int32_t>(m_Port)};
        QuillmorProxyLink* ProxyP = nullptr;
        try {
            ProxyP = MakeProxy(Args);
        } catch (const std::bad_alloc&) {
        }
        if (!ProxyP) throw OutOfMemoryException("Internal proxy could not be created.");
        // Takes the reference that the raw pointer m_Proxy stands for, before the proxy becomes
        // visible to other methods.
        ProxyP->AddRef();
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        m_Proxy = ProxyP;
    } catch (...) {
        // Named with its class, so that this version runs even if a derived class overrides
        // Dispose().
        QuillmorInterfaceClient::Dispose();
        throw;
    }
}

void QuillmorInterfaceClient::Connect()
{
    // Under the lock, so that a connection is never started on a proxy that Dispose() is
    // releasing; posting does not wait.
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    ThrowOnFailure(LockedProxy().Connect());
}

// Turns the posted Connect() into a blocking call: two temporary handlers settle a shared outcome,
// and the calling thread waits for it. It returns only on success; a failure, a timeout or a
// disposed client ends in an exception.
void QuillmorInterfaceClient::ConnectAndWait(int32_t timeoutMs)
{
    RequireRange(timeoutMs, 1, std::numeric_limits<int32_t>::max(), "timeoutMs",
                 "timeoutMs must be positive.");
    ThrowIfDisposed();
    // Waiting on the transport's own thread would block the thread that the outcome depends on, so
    // this is refused before anything is subscribed or posted.
    if (OnTransportThread()) throw GeneralException(int64_t{TriRc::Deadlock});
    auto OutcomeP = std::make_shared<ConnectOutcome>();
    // Both handlers are added before Connect(), otherwise a connection that comes up at once could
    // be missed and the wait would run to its timeout.
    const EventToken Up =
        ConnectEvent.Add([OutcomeP](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
            OutcomeP->Settle(0, {});
        });
    const EventToken Failed = ConnectFailEvent.Add(
        [OutcomeP](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& Args) {
            OutcomeP->Settle(Args->ResultCode(), Args->Reason());
        });
    // Removes the handlers on every way out, including a throw from Connect(). Guard is declared
    // later and so is destroyed first: the outcome's lock is already free when Remove() runs, and
    // a handler still under way can finish.
    struct Unsubscribe
    {
        QuillmorInterfaceClient& Client;
        EventToken Up, Failed;
        ~Unsubscribe()
        {
            Client.ConnectEvent.Remove(Up);
            Client.ConnectFailEvent.Remove(Failed);
        }
    } Scope{*this, Up, Failed};
    Connect();
    std::unique_lock<std::mutex> Guard(OutcomeP->Lock);
    // The predicate covers an outcome that was settled before the wait began as well as spurious
    // wake-ups. A timeout only ends the waiting; the connection attempt is not cancelled here.
    if (!OutcomeP->Cv.wait_for(Guard, std::chrono::milliseconds(timeoutMs),
                               [&] { return OutcomeP->Done; }))
        throw GeneralException(int64_t{TriRc::ConnectionTimeout},
                               DefaultFailMessage(TriRc::ConnectionTimeout),
                               "no connection to " + HostName() + ":" + std::to_string(m_Port) +
                                   " within " + std::to_string(timeoutMs) + " ms");
    // Zero comes from the connect handler. Any other code is from the failure event and is thrown
    // together with the reason that came with it.
    if (OutcomeP->Code != 0)
        throw GeneralException(OutcomeP->Code, DefaultFailMessage(OutcomeP->Code),
                               OutcomeP->Reason);
}

void QuillmorInterfaceClient::Disconnect()
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    ThrowOnFailure(LockedProxy().Disconnect());
}

// Detaches the proxy and sink under the lock, then releases them without it. The first caller does
// the work; a second or nested call returns at once, possibly before the first has finished.
void QuillmorInterfaceClient::Dispose()
{
    QuillmorProxyLink* ProxyP = nullptr;
    std::unique_ptr<QuillmorInterfaceEvent> SinkP;
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        if (m_Disposed || m_Disposing) return;
        m_Disposing = true;
        ProxyP = m_Proxy;
        // From here on LockedProxy() throws, so no new operation can start while the release is
        // still under way.
        m_Proxy = nullptr;
        SinkP = std::move(m_ClientEvent);
    }
    // Outside the lock: releasing waits for a notification being delivered, and delivery raises
    // events, which take the lock. The sinks go only after that, so delivery never meets a
    // destroyed sink.
    if (ProxyP) ProxyP->ReleaseClient();
    SinkP.reset();
    QuillmorClient::Dispose();
}

std::string QuillmorInterfaceClient::StatisticsJson() const
{
    return LiveProxy()->StatisticsJson();
}

void QuillmorInterfaceClient::SetStatisticsInterval(int64_t seconds)
{
    // The upper limit is that of uint32_t, so the cast below loses nothing.
    RequireRange(seconds, 0, std::numeric_limits<uint32_t>::max(), "seconds",
                 "seconds must be between 0 and 4294967295.");
    ThrowOnFailure(LiveProxy()->StatisticsInterval(static_cast<uint32_t>(seconds)));
}

// Gives the caller a reference of its own, taken under the lock. The proxy call can then run
// without the lock, and a Dispose() on another thread cannot destroy the proxy beneath it.
TQmfRef<QuillmorProxyLink> QuillmorInterfaceClient::LiveProxy() const
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    return TQmfRef<QuillmorProxyLink>(&LockedProxy());
}

void QuillmorInterfaceClient::ThrowIfDisposed() const
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    // Called only for its throw; the returned reference is not used.
    LockedProxy();
}

// The caller must hold m_Lock and may use the result only while holding it, unless it takes a
// reference as LiveProxy() does.
QuillmorProxyLink& QuillmorInterfaceClient::LockedProxy() const
{
    if (m_Disposed || !m_Proxy) ThrowDisposed();
    return *m_Proxy;
}

// Returns on 0 and otherwise throws, trying the cases with more detail first.
void QuillmorInterfaceClient::ThrowOnFailure(uint32_t Result) const
{
    if (Result == 0) return;
    // For a lost or missing connection the last recorded reason says more than the code. If there
    // is none, the plain exception at the end is thrown.
    if (Result == TriRc::NoConnection || Result == TriRc::SessionEnded) {
        const std::string Reason = LastReason();
        if (!Reason.empty())
            throw GeneralException(static_cast<int64_t>(Result),
                                   DefaultFailMessage(static_cast<int64_t>(Result)), Reason);
    }
    // The most common first mistake: the transport was never started (or already stopped).
    if (Result == TriRc::Stopped && !Tri_TaskP())
        throw GeneralException(static_cast<int64_t>(Result),
                               DefaultFailMessage(Result) +
                                   " The framework is not running: call "
                                   "QuillmorFramework::StartFramework() first.");
    throw GeneralException(static_cast<int64_t>(Result));
}

void QuillmorInterfaceClient::ThrowDisposed() const
{
    throw ObjectDisposedException(m_FullTypeNameP);
}

} // namespace Tavrin::QuillmorDotNet
