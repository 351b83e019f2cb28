// The native side of QuillmorFramework: the transport start with the facade's fixed arguments.
#include "facade/QuillmorFrameworkProxy.h"

#include "ZerER/TriStart.h"
#include "facade/ProcessLog.h"

uint32_t QuillmorFrameworkProxy::Start()
{
    return Tri_Start(5, 5, nullptr, nullptr, Tavrin::QuillmorDotNet::ProcessLogSink(), nullptr,
                     nullptr, false);
}

uint32_t QuillmorFrameworkProxy::Stop()
{
    return Tri_Stop();
}

uint32_t QuillmorFrameworkProxy::ClientCount()
{
    return Tri_ClientCount();
}
