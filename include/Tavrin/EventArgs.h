// EventArgs, the empty argument of the plain event signature, and ConnectionEventArgs, the
// argument of the connection events that carry a result code.
#pragma once

#include <cstdint>
#include <memory>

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
    explicit ConnectionEventArgs(int64_t ResultCode) : m_ResultCode(ResultCode) {}

    int64_t ResultCode() const noexcept { return m_ResultCode; }

private:
    int64_t m_ResultCode;
};

} // namespace Tavrin::QuillmorDotNet
