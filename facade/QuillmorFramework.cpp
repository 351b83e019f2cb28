// QuillmorFramework: the public start and stop, forwarded to its native proxy.
#include "Tavrin/QuillmorFramework.h"

#include "facade/QuillmorFrameworkProxy.h"

namespace Tavrin::QuillmorDotNet {

int64_t QuillmorFramework::StartFramework()
{
    return QuillmorFrameworkProxy::Start();
}

int64_t QuillmorFramework::StopFramework()
{
    return QuillmorFrameworkProxy::Stop();
}

int64_t QuillmorFramework::ClientCount()
{
    return QuillmorFrameworkProxy::ClientCount();
}

int64_t QuillmorFramework::GetCompatibilityNumber()
{
    return QuillmorFrameworkProxy::CompatibilityNumber;
}

} // namespace Tavrin::QuillmorDotNet
