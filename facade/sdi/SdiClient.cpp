// SdiClient: the status display operations over the proxy, their argument checks, the
// subscription lists, and the filtering and raising of the four events.
#include "Tavrin/SdiClient.h"

#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/sdi/SdiClientDotNetProxy.h"
#include "facade/sdi/SdiClientEvent.h"

#include <algorithm>

namespace Tavrin::QuillmorDotNet {

// Sends the page and file operations through the native proxy and raises the public events for
// what comes back. A successful subscription adds its number to the page or file list, and a
// successful unsubscription removes it, both in callbacks that the proxy runs. NotifyUpdate looks
// in these lists and drops what belongs to no subscribed page or file, while closings are raised
// without a look. The lists have locks because the callbacks and lookups need not run on the
// caller's thread.
void SdiClient::Subscriptions::Add(int64_t Num)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    // A number is kept once, so a single Remove ends it however often it was added.
    if (std::find(m_Numbers.begin(), m_Numbers.end(), Num) == m_Numbers.end())
        m_Numbers.push_back(Num);
}

void SdiClient::Subscriptions::Remove(int64_t Num)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Numbers.erase(std::remove(m_Numbers.begin(), m_Numbers.end(), Num), m_Numbers.end());
}

bool SdiClient::Subscriptions::Contains(int64_t Num) const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return std::find(m_Numbers.begin(), m_Numbers.end(), Num) != m_Numbers.end();
}

SdiClient::SdiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                     TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.SdiClient", hostName, userId, password, module,
                              transport)
{
    CreateNative(
        [](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
            // The cast relies on the second function below, which makes the event object as an
            // SdiClientEvent.
            return new SdiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP,
                                            static_cast<SdiClientEvent*>(A.ClientEventP),
                                            A.ConnEventP, A.Port);
        },
        [this]() -> QuillmorInterfaceEvent* { return new SdiClientEvent(this); });
}

SdiClient::~SdiClient()
{
    // Runs while the subscription lists and events still exist, since the proxy's callbacks and
    // notifications use them.
    Dispose();
}

TLiveProxy<SdiClientDotNetProxy> SdiClient::Live() const
{
    return LiveAs<SdiClientDotNetProxy>();
}

std::unique_ptr<QmStringList> SdiClient::PageDir()
{
    TQmfRef<CQmfStringList> DirP;
    // Throws before the list is wrapped, so a failed request never yields a list object.
    ThrowOnFailure(Live()->PageDir(&DirP));
    return std::make_unique<QmStringList>(DirP.Get());
}

std::unique_ptr<QmStringList> SdiClient::FileDir()
{
    TQmfRef<CQmfStringList> DirP;
    ThrowOnFailure(Live()->FileDir(&DirP));
    return std::make_unique<QmStringList>(DirP.Get());
}

int64_t SdiClient::PageSubscribe(StringArg pageName)
{
    // Taken before the name is checked, so a disposed client is reported ahead of a bad argument.
    const auto P = Live();
    RequireText(pageName, "pageName");
    uint32_t Num = 0;
    // The number is recorded in the callback and not after the return: an update may follow the
    // answer before this thread wakes, and NotifyUpdate would drop it if the list did not have its
    // page yet.
    ThrowOnFailure(P->Subscribe(
        &CSdiClient::PageSubscribe, "PageSubscribe", pageName.c_str(),
        [this](uint32_t N) { m_PageSubList.Add(int64_t{N}); }, &Num));
    return int64_t{Num};
}

int64_t SdiClient::FileSubscribe(StringArg fileName)
{
    const auto P = Live();
    RequireText(fileName, "fileName");
    uint32_t Num = 0;
    // Files have a list of their own, so subscribing to file 3 does not let updates of page 3
    // through.
    ThrowOnFailure(P->Subscribe(
        &CSdiClient::FileSubscribe, "FileSubscribe", fileName.c_str(),
        [this](uint32_t N) { m_FileSubList.Add(int64_t{N}); }, &Num));
    return int64_t{Num};
}

void SdiClient::PageUnsubscribe(int64_t pageNum)
{
    const auto P = Live();
    const uint32_t Num = RequireNonNegative(pageNum, "pageNum");
    // The number leaves the list only when the request succeeds; after a failure, updates of the
    // page are still raised.
    ThrowOnFailure(P->Unsubscribe(&CSdiClient::PageUnsubscribe, "PageUnsubscribe", Num,
                                  [this, Num] { m_PageSubList.Remove(int64_t{Num}); }));
}

void SdiClient::FileUnsubscribe(int64_t fileNum)
{
    const auto P = Live();
    const uint32_t Num = RequireNonNegative(fileNum, "fileNum");
    ThrowOnFailure(P->Unsubscribe(&CSdiClient::FileUnsubscribe, "FileUnsubscribe", Num,
                                  [this, Num] { m_FileSubList.Remove(int64_t{Num}); }));
}

void SdiClient::OnUpdateList(SdiClient& sender, const std::shared_ptr<UpdateListEventArgs>& args)
{
    // Does no filtering of its own; NotifyUpdate has done it before calling.
    UpdateListEvent.Raise(sender, args);
}

void SdiClient::OnPageClose(SdiClient& sender, const std::shared_ptr<PageCloseEventArgs>& args)
{
    PageCloseEvent.Raise(sender, args);
}

void SdiClient::OnMsgList(SdiClient& sender, const std::shared_ptr<MsgListEventArgs>& args)
{
    MsgListEvent.Raise(sender, args);
}

void SdiClient::OnFileClose(SdiClient& sender, const std::shared_ptr<FileCloseEventArgs>& args)
{
    FileCloseEvent.Raise(sender, args);
}

void SdiClient::NotifyUpdate(std::unique_ptr<SdiUpdate> update)
{
    // A dropped update is destroyed with its unique_ptr. Contains has released the list's lock by
    // the time handlers run, so they do not hold up other users of the list.
    if (!m_PageSubList.Contains(update->PageNum())) return;
    OnUpdateList(*this, std::make_shared<UpdateListEventArgs>(std::move(update)));
}

void SdiClient::NotifyUpdate(std::unique_ptr<SdiLogMsg> logMsg)
{
    // Log messages are matched by file number, against the file list.
    if (!m_FileSubList.Contains(logMsg->FileNum())) return;
    OnMsgList(*this, std::make_shared<MsgListEventArgs>(std::move(logMsg)));
}

void SdiClient::NotifyPageClose(int64_t pageNum)
{
    // The page list is neither consulted nor changed; a number leaves it through PageUnsubscribe.
    OnPageClose(*this, std::make_shared<PageCloseEventArgs>(pageNum));
}

void SdiClient::NotifyFileClose(int64_t fileNum)
{
    // As with pages, the file list stays as it is.
    OnFileClose(*this, std::make_shared<FileCloseEventArgs>(fileNum));
}

} // namespace Tavrin::QuillmorDotNet
