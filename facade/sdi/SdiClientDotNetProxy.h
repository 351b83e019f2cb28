// The status display client's proxy (not installed): the native client that forwards every
// update and message of its lists, and the closings, to the facade's sink, and makes the
// subscriptions whose numbers the facade records as their answers arrive.
#pragma once

#include "Interface/CSdiClient.h"
#include "Tavrin/ISdiClientEvent.h"
#include "facade/QuillmorClientDotNetProxy.h"

#include <cstdint>
#include <functional>

namespace Tavrin::QuillmorDotNet {

// The notifications reach the sink only while the client is not released (see
// QuillmorClientDotNetProxy); an exception that a handler raises ends at this boundary, so that
// it never unwinds through the transport thread, and stops only the raise of its own update or
// message.
class SdiClientDotNetProxy final : public QuillmorClientDotNetProxy<CSdiClient>
{
public:
    using SubscribeOp = void (CSdiClient::*)(const char*, CSdiRspRx_ObjNum*);
    using UnsubscribeOp = void (CSdiClient::*)(uint32_t, CSdiRspRx_General*);

    SdiClientDotNetProxy(const char* HostNameP, const char* UserIdP, const char* PasswordP,
                         ISdiClientEvent* SdiEventP, IConnectionClientEvent* ConnEventP,
                         int32_t Port);

    // A subscription, or its end, made through the asynchronous form Op and waited for on the
    // calling thread, as a synchronous request is (Deadlock on the transport thread). Done runs
    // on the transport thread when the server has accepted it, before the PDUs that follow its
    // answer are received, so that no update that follows is filtered out. NameP names the
    // transaction.
    uint32_t Subscribe(SubscribeOp Op, const char* NameP, const char* ObjNameP,
                       const std::function<void(uint32_t Num)>& Done, uint32_t* NumP);
    uint32_t Unsubscribe(UnsubscribeOp Op, const char* NameP, uint32_t Num,
                         const std::function<void()>& Done);

    void Notify_Update(TQmfRef<CSdiLogMsgList> ListP) override;
    void Notify_Update(TQmfRef<CSdiUpdateList> ListP) override;
    void Notify_PageClose(uint32_t PageNum) override;
    void Notify_FileClose(uint32_t FileNum) override;

private:
    // Runs Deliver through the released check, dropping what it raises.
    template <typename Fn> void Forward(Fn&& Deliver);

    ISdiClientEvent* m_SdiEventP;
};

} // namespace Tavrin::QuillmorDotNet
