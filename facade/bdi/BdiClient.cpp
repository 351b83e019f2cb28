// BdiClient: the billing data operation over the proxy and its argument check.
#include "Tavrin/BdiClient.h"

#include "Interface/CBdiClient.h"
#include "facade/FacadeText.h"
#include "facade/QuillmorClientDotNetProxy.h"
#include "facade/bdi/BdiPool.h"

namespace Tavrin::QuillmorDotNet {

// Fetches billing records in sets through a native proxy that shares the process-wide pool with
// the other billing clients. The constructor supplies only a proxy maker, since this interface has
// no sink of its own. GetNext() checks its argument, holds the live proxy for the length of the
// call and wraps the native set that comes back.
BdiClient::BdiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                     TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.BdiClient", hostName, userId, password, module,
                              transport)
{
    CQmfPool* PoolP = BdiPool();
    CreateNative([PoolP](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
        return new BdiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP, A.ConnEventP, A.Port,
                                        TQmfRef<CQmfPool>(PoolP));
    });
}

BdiClient::~BdiClient()
{
    Dispose();
}

TLiveProxy<BdiClientDotNetProxy> BdiClient::Live() const
{
    return LiveAs<BdiClientDotNetProxy>();
}

std::unique_ptr<BdiRecordSet> BdiClient::GetNext(int64_t maxCount)
{
    // Checked before the proxy is asked for, so a bad count is reported as such even on a disposed
    // client. Both ends are allowed; -1 and 4294967296 are refused instead of being cut to 32
    // bits.
    const auto MaxCount = uint32_t(RequireRange(maxCount, 0, UINT32_MAX, "MaxCount",
                                                "MaxCount must be between 0 and 4,294,967,295."));
    const auto P = Live();
    TQmfRef<CBdiRecordSet> SetP;
    // A failure throws here, so SetP is wrapped only after a successful result.
    ThrowOnFailure(P->GetNext(MaxCount, &SetP));
    return std::make_unique<BdiRecordSet>(SetP.Get());
}

} // namespace Tavrin::QuillmorDotNet
