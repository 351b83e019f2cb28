// SdiClient: the public client of the status display interface: the server's status pages and
// log files, subscribed to by name, with an event for every field update of a subscribed page,
// every log message of a subscribed file, and the closing of pages and files.
#pragma once

#include "Tavrin/Event.h"
#include "Tavrin/EventArgs.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QmStringList.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/SdiLogMsg.h"
#include "Tavrin/SdiUpdate.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Tavrin::QuillmorDotNet {

class SdiClientDotNetProxy;
class SdiClientEvent;

// Every operation raises ObjectDisposedException after Dispose() and GeneralException with the
// native code when the server or the transport refuses; argument errors are raised before
// anything is sent. The four events are raised on the transport thread. An update or message
// is raised only when its page or file was subscribed to through this client; a page's or
// file's number joins the client's subscriptions as the server's answer arrives, before any
// update that follows it, and leaves them when the server has confirmed the unsubscription.
class SdiClient : public QuillmorInterfaceClient
{
public:
    // Disposing the arguments disposes the update they carry.
    class UpdateListEventArgs : public EventArgs
    {
    public:
        explicit UpdateListEventArgs(std::unique_ptr<SdiUpdate> update)
            : m_Update(std::move(update))
        {
        }
        SdiUpdate& Update() const noexcept { return *m_Update; }
        void Dispose() { m_Update->Dispose(); }

    private:
        std::unique_ptr<SdiUpdate> m_Update;
    };

    class PageCloseEventArgs : public EventArgs
    {
    public:
        explicit PageCloseEventArgs(int64_t pageNum) : m_PageNum(pageNum) {}
        int64_t PageNum() const noexcept { return m_PageNum; }

    private:
        int64_t m_PageNum;
    };

    // Disposing the arguments disposes the message they carry.
    class MsgListEventArgs : public EventArgs
    {
    public:
        explicit MsgListEventArgs(std::unique_ptr<SdiLogMsg> logMsg) : m_LogMsg(std::move(logMsg))
        {
        }
        SdiLogMsg& LogMsg() const noexcept { return *m_LogMsg; }
        void Dispose() { m_LogMsg->Dispose(); }

    private:
        std::unique_ptr<SdiLogMsg> m_LogMsg;
    };

    class FileCloseEventArgs : public EventArgs
    {
    public:
        explicit FileCloseEventArgs(int64_t fileNum) : m_FileNum(fileNum) {}
        int64_t FileNum() const noexcept { return m_FileNum; }

    private:
        int64_t m_FileNum;
    };

    using UpdateListEventHandler = Event<SdiClient, UpdateListEventArgs>::Handler;
    using PageCloseEventHandler = Event<SdiClient, PageCloseEventArgs>::Handler;
    using MsgListEventHandler = Event<SdiClient, MsgListEventArgs>::Handler;
    using FileCloseEventHandler = Event<SdiClient, FileCloseEventArgs>::Handler;

    // The checks and the port of QuillmorClient.
    SdiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
              TransportType transport);
    ~SdiClient() override;

    // The names of the server's status pages and log files.
    std::unique_ptr<QmStringList> PageDir();
    std::unique_ptr<QmStringList> FileDir();

    // The number the server gave the page or file; null names raise ArgumentNullException for
    // "pageName" and "fileName".
    int64_t PageSubscribe(StringArg pageName);
    int64_t FileSubscribe(StringArg fileName);
    // Numbers are sent as their low 32 bits; negative ones raise ArgumentOutOfRangeException
    // ("pageNum must be non-negative.", "fileNum must be non-negative.").
    void PageUnsubscribe(int64_t pageNum);
    void FileUnsubscribe(int64_t fileNum);

    Event<SdiClient, UpdateListEventArgs> UpdateListEvent{ClientLock()};
    Event<SdiClient, PageCloseEventArgs> PageCloseEvent{ClientLock()};
    Event<SdiClient, MsgListEventArgs> MsgListEvent{ClientLock()};
    Event<SdiClient, FileCloseEventArgs> FileCloseEvent{ClientLock()};

protected:
    // Each calls the event's handlers in subscription order.
    virtual void OnUpdateList(SdiClient& sender, const std::shared_ptr<UpdateListEventArgs>& args);
    virtual void OnPageClose(SdiClient& sender, const std::shared_ptr<PageCloseEventArgs>& args);
    virtual void OnMsgList(SdiClient& sender, const std::shared_ptr<MsgListEventArgs>& args);
    virtual void OnFileClose(SdiClient& sender, const std::shared_ptr<FileCloseEventArgs>& args);

private:
    friend class SdiClientEvent;

    // The numbers subscribed to through this client, without duplicates, under a lock of
    // their own.
    class Subscriptions
    {
    public:
        void Add(int64_t Num);
        void Remove(int64_t Num);
        bool Contains(int64_t Num) const;

    private:
        mutable std::mutex m_Lock;
        std::vector<int64_t> m_Numbers;
    };

    // From the interface sink, on the transport thread.
    void NotifyUpdate(std::unique_ptr<SdiUpdate> update);
    void NotifyUpdate(std::unique_ptr<SdiLogMsg> logMsg);
    void NotifyPageClose(int64_t pageNum);
    void NotifyFileClose(int64_t fileNum);

    // The proxy held for one operation; ObjectDisposedException after Dispose().
    TLiveProxy<SdiClientDotNetProxy> Live() const;

    Subscriptions m_PageSubList;
    Subscriptions m_FileSubList;
};

} // namespace Tavrin::QuillmorDotNet
