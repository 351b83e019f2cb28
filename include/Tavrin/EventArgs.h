// EventArgs, the empty argument of the plain event signature, ConnectionEventArgs, the argument
// of the connection events that carry a result code, and StatisticsEventArgs, the client's
// figures of StatisticsEvent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Tavrin::QuillmorDotNet {

class EventArgs
{
public:
    virtual ~EventArgs() = default;

    // The one shared instance that events without data pass.
    static const std::shared_ptr<EventArgs>& Empty();
};

class ConnectionEventArgs : public EventArgs
{
public:
    // The native 32-bit code sign-extended to 64 bits.
    explicit ConnectionEventArgs(int64_t ResultCode, std::string Reason = {})
        : m_ResultCode(ResultCode), m_Reason(std::move(Reason))
    {
    }

    int64_t ResultCode() const noexcept { return m_ResultCode; }
    // Why the connection failed or ended, in a few words (the system's error text, the TLS
    // verification error and certificate subject, a login refusal, with host and port); empty
    // for an end the caller asked for.
    const std::string& Reason() const noexcept { return m_Reason; }

private:
    int64_t m_ResultCode;
    std::string m_Reason;
};

// The client's runtime figures as QuillmorInterfaceClient::StatisticsJson() gives them.
class StatisticsEventArgs : public EventArgs
{
public:
    explicit StatisticsEventArgs(std::string Json) : m_Json(std::move(Json)) {}

    const std::string& StatisticsJson() const noexcept { return m_Json; }

private:
    std::string m_Json;
};

} // namespace Tavrin::QuillmorDotNet
