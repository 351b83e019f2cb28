// MsgIClient: the public client of the messaging interface: messages to a device, an IS address
// or a group, device locations, aliases, SIF bindings, the session cookie and application id,
// service-level notifications and device-change subscriptions; and the fifteen events of what
// the server sends back (messages and responses from devices, reports, changes).
#pragma once

#include "Tavrin/Event.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/MsgIAliasInfo.h"
#include "Tavrin/MsgIEventArgs.h"
#include "Tavrin/MsgIValues.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>
#include <vector>

// The events of MsgIClient: X(Event, Arguments, On), the event member, its arguments' class and
// the protected member that raises it.
#define MSGI_CLIENT_EVENTS(X)                                                                      \
    X(MiscDataMsgEvent, MiscDataMsgEventArgs, OnMiscDataMsg)                                       \
    X(MiscDataRspEvent, MiscDataRspEventArgs, OnMiscDataRsp)                                       \
    X(LongMsgEvent, LongMsgEventArgs, OnLongMsg)                                                   \
    X(LongRspEvent, LongRspEventArgs, OnLongRsp)                                                   \
    X(DecodedLongMsgEvent, DecodedLongMsgEventArgs, OnDecodedLongMsg)                              \
    X(DecodedLongRspEvent, DecodedLongRspEventArgs, OnDecodedLongRsp)                              \
    X(CanMsgEvent, CanMsgEventArgs, OnCanMsg)                                                      \
    X(CanRspEvent, CanRspEventArgs, OnCanRsp)                                                      \
    X(MsgDeliveredEvent, MsgDeliveredEventArgs, OnMsgDelivered)                                    \
    X(MsgXStatusEvent, MsgXStatusEventArgs, OnMsgXStatus)                                          \
    X(MCREvent, MCREventArgs, OnMCR)                                                               \
    X(ServiceLevelEvent, ServiceLevelEventArgs, OnServiceLevel)                                    \
    X(GroupRspEvent, GrpRspEventArgs, OnGroupRsp)                                                  \
    X(AliasChangedEvent, AliasChngEventArgs, OnAliasChanged)                                       \
    X(AddDataChngEvent, AddDataChngEventArgs, OnAddDataChng)

class CCmiClient;
class CTriOda;
struct CmiMessageKey;
struct CmiMsgHead;

namespace Tavrin::QuillmorDotNet {

class CmiClientDotNetProxy;
class MsgIClientEvent;

// Every operation raises ObjectDisposedException after Dispose() (before any argument check),
// then the argument errors, before anything is sent; GeneralException with the native code
// when the server or the transport refuses. Synchronous: each blocks its caller until the
// answer or the time-out, and is refused with Deadlock inside an event handler.
//
// Events are raised on the transport thread, one at a time, like the connection events (see
// QuillmorClient); a handler that blocks holds up the traffic of every client. Each carries the
// server's request, answered through its arguments' responder (see MsgIRspTxEventArgs): a
// handler that raises QuillmorException answers its FailCode, one that raises anything else
// InternalError; the exception goes no further. An event nobody answers is answered
// TransactionNotSupported. The server's forwarded-message responses have no event: they are
// answered TransactionNotSupported.
class MsgIClient : public QuillmorInterfaceClient
{
public:
#define MSGI_EVENT_HANDLER(E, A, O) using E##Handler = Event<MsgIClient, A>::Handler;
    MSGI_CLIENT_EVENTS(MSGI_EVENT_HANDLER)
#undef MSGI_EVENT_HANDLER

    // The checks and the port of QuillmorClient. The first client of the process makes the
    // messaging pool, from which every client takes its payload buffers.
    MsgIClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
               TransportType transport);
    ~MsgIClient() override;

    // A new session cookie, and one presented to resume a session (its low 32 bits are sent).
    int64_t GetNewCookie();
    void SetCookie(int64_t cookie);

    // A message to the device msgHead names, to an IS address, to a group; the key the server
    // gives it. The message type is sent as given when QPMsg takes it (Fwd_Tone to Fwd_Secure)
    // or QIMsg and QGMsg do (Fwd_Tone to Fwd_Binary), as 0 otherwise. Null arguments raise
    // ArgumentNullException for "msgHead", then "payload"; a payload the messaging pool cannot
    // hold raises GeneralException with MemAllocFail.
    MsgIMessageKey QPMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload);
    MsgIMessageKey QIMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload);
    MsgIMessageKey QGMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload);

    // Where the device of primary address PAddr (its low 32 bits are sent) is.
    MsgILocation WRU(int64_t PAddr);

    // SIFs: 0 to 65535, else ArgumentOutOfRangeException for "sif".
    void FullBind(int64_t sif);
    void PartialBind(int64_t sif);
    void ServerDecode(int64_t sif);

    // 0 to 2147483647, else ArgumentOutOfRangeException for "appId".
    void SetCmiAppId(int64_t appId);
    void EnableServiceLevel(bool enable);
    // 0 to 2147483647, else ArgumentOutOfRangeException for "SubscriptionMask".
    void SubscribeDevChanges(int64_t SubscriptionMask);

    // The alias's text is sent cut to 64 bytes. Null raises ArgumentNullException for "IAlias".
    std::unique_ptr<MsgIAliasInfo> GetAliasInfo(const MsgIAlias* IAlias);
    MsgIAlias GetDeviceAlias(int64_t PAddr);

#define MSGI_EVENT_MEMBER(E, A, O) Event<MsgIClient, A> E{ClientLock()};
    MSGI_CLIENT_EVENTS(MSGI_EVENT_MEMBER)
#undef MSGI_EVENT_MEMBER

protected:
    // Each calls its event's handlers in subscription order.
#define MSGI_EVENT_RAISER(E, A, O)                                                                 \
    virtual void O(MsgIClient& sender, const std::shared_ptr<A>& args);
    MSGI_CLIENT_EVENTS(MSGI_EVENT_RAISER)
#undef MSGI_EVENT_RAISER

private:
    friend class MsgIClientEvent;

    // From the interface sink, on the transport thread: raises the event through Raise (one of
    // the On… members) and answers its request as the handlers leave it (see above).
    template <typename ArgsT>
    void Deliver(void (MsgIClient::*Raise)(MsgIClient&, const std::shared_ptr<ArgsT>&),
                 const std::shared_ptr<ArgsT>& ArgsP);

    using MessageRequest = uint32_t (CCmiClient::*)(const CmiMsgHead&, TQmfRef<CTriOda>,
                                                    CmiMessageKey*);
    // A message through Send, its type sent as given up to LastType and as 0 beyond.
    MsgIMessageKey Submit(MessageRequest Send, MsgIMsgType LastType, const MsgIMsgHead* msgHead,
                          const std::vector<uint8_t>* payload);

    // The proxy held for one operation; ObjectDisposedException after Dispose().
    TLiveProxy<CmiClientDotNetProxy> Live() const;
};

} // namespace Tavrin::QuillmorDotNet
