// The status display proxy: subscriptions waited for on the calling thread, and the forwarding of
// the native client's notifications to the facade's sink.
#include "facade/sdi/SdiClientDotNetProxy.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <future>
#include <tuple>

namespace Tavrin::QuillmorDotNet {

namespace {

// A receiver whose outcome a caller waits for; Done runs first, on the transport thread, when
// the request succeeded. It deletes itself once it has replied.
template <typename BaseRx, typename... Out> class TWaitingRx final : public BaseRx
{
public:
    TWaitingRx(CTriEndpoint* EndpointP, const char* NameP, std::function<void(Out...)> Done)
        : BaseRx(EndpointP, NameP), m_Done(std::move(Done))
    {
    }

    // Call it once, before the request is sent: a second get_future throws, and after the reply
    // the receiver is gone.
    std::future<std::tuple<uint32_t, Out...>> Outcome() { return m_Outcome.get_future(); }

    void Reply(uint32_t Result, Out... Values) override
    {
        if (Result == 0) {
            try {
                m_Done(Values...);
            } catch (const std::bad_alloc&) {
                // Recording the number may run out of memory; that becomes the request's result,
                // so the waiting caller still gets an outcome.
                Result = QmfRc::MemAllocFail;
            }
        }
        // Set after m_Done, so that the caller finds the number recorded when it wakes. The future
        // keeps the outcome alive after the promise is destroyed.
        m_Outcome.set_value(std::make_tuple(Result, Values...));
        // Requires an object made with new; no member may be touched after this.
        delete this;
    }

private:
    std::function<void(Out...)> m_Done;
    std::promise<std::tuple<uint32_t, Out...>> m_Outcome;
};

bool OnTransportThread()
{
    // The lock is held while the task is looked up and asked; with no task the answer is false.
    CTriTaskLock Lock;
    return Lock.TaskP() && Lock.TaskP()->InMyThread();
}

} // namespace

SdiClientDotNetProxy::SdiClientDotNetProxy(const char* HostNameP, const char* UserIdP,
                                           const char* PasswordP, ISdiClientEvent* SdiEventP,
                                           IConnectionClientEvent* ConnEventP, int32_t Port)
    : QuillmorClientDotNetProxy<CSdiClient>(HostNameP, UserIdP, PasswordP, ConnEventP, Port),
      m_SdiEventP(SdiEventP)
{
}

uint32_t SdiClientDotNetProxy::Subscribe(SubscribeOp Op, const char* NameP, const char* ObjNameP,
                                         const std::function<void(uint32_t Num)>& Done,
                                         uint32_t* NumP)
{
    *NumP = 0;
    // The reply arrives on the transport thread, so waiting there would block the very thread that
    // must deliver it. Nothing is sent, and *NumP stays 0.
    if (OnTransportThread()) return TriRc::Deadlock;
    // Not deleted here, and not used once Op has been called, since it may have replied and
    // deleted itself by then.
    auto* RxP = new TWaitingRx<CSdiRspRx_ObjNum, uint32_t>(this, NameP, Done);
    auto Outcome = RxP->Outcome();
    (this->*Op)(ObjNameP, RxP);
    uint32_t Result;
    // Blocks until Reply has run. *NumP takes the number that came with the reply, whatever the
    // result.
    std::tie(Result, *NumP) = Outcome.get();
    return Result;
}

uint32_t SdiClientDotNetProxy::Unsubscribe(UnsubscribeOp Op, const char* NameP, uint32_t Num,
                                           const std::function<void()>& Done)
{
    // Refused for the same reason as in Subscribe; Done does not run, so the number stays in the
    // facade's list.
    if (OnTransportThread()) return TriRc::Deadlock;
    auto* RxP = new TWaitingRx<CSdiRspRx_General>(this, NameP, Done);
    auto Outcome = RxP->Outcome();
    (this->*Op)(Num, RxP);
    // The outcome here is a tuple of the result alone.
    return std::get<0>(Outcome.get());
}

template <typename Fn> void SdiClientDotNetProxy::Forward(Fn&& Deliver)
{
    // Without a sink, notifications are dropped.
    if (!m_SdiEventP) return;
    try {
        // The catch also covers a failure to copy the native object, before any handler has run.
        ForwardToSink(Deliver);
    } catch (...) {
    }
}

void SdiClientDotNetProxy::Notify_Update(TQmfRef<CSdiLogMsgList> ListP)
{
    // Forward is called once for each message, so one that fails does not stop the rest. MsgP is
    // only lent to the sink, and ListP holds the list until the loop ends.
    while (const CSdiLogMsg* MsgP = ListP->NextP())
        Forward([&] { m_SdiEventP->Notify_Update(MsgP); });
}

void SdiClientDotNetProxy::Notify_Update(TQmfRef<CSdiUpdateList> ListP)
{
    // Updates are delivered in the order NextUpdateP yields them, each with its own Forward.
    while (const CSdiUpdate* UpdateP = ListP->NextUpdateP())
        Forward([&] { m_SdiEventP->Notify_Update(UpdateP); });
}

void SdiClientDotNetProxy::Notify_PageClose(uint32_t PageNum)
{
    Forward([&] { m_SdiEventP->Notify_PageClose(PageNum); });
}

void SdiClientDotNetProxy::Notify_FileClose(uint32_t FileNum)
{
    Forward([&] { m_SdiEventP->Notify_FileClose(FileNum); });
}

} // namespace Tavrin::QuillmorDotNet
