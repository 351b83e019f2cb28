// IConnectionClientEvent: the native sink through which a client's connection notifications
// reach its public class, on the transport thread. ReasonP says why a connection failed or
// ended (see ConnectionEventArgs::Reason); it is valid only during the call.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class IConnectionClientEvent
{
public:
    virtual ~IConnectionClientEvent() = default;

    virtual void Notify_Connect() = 0;
    virtual void Notify_ConnectFail(uint32_t FailCode, const char* ReasonP) = 0;
    virtual void Notify_Break() = 0;
    virtual void Notify_Reconnect() = 0;
    virtual void Notify_Disconnect(uint32_t ResultCode, const char* ReasonP) = 0;
    virtual void Notify_DisconnectFail(uint32_t ResultCode, const char* ReasonP) = 0;
    // The client's figures (TriClientStatsJson) on the interval it was given.
    virtual void Notify_Statistics(const char* JsonP) = 0;
};

} // namespace Tavrin::QuillmorDotNet
