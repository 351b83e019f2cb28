// SqiClient: the queue statistics operations over the proxy and their argument checks.
#include "Tavrin/SqiClient.h"

#include "Interface/CSqiClient.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/QuillmorClientDotNetProxy.h"

namespace Tavrin::QuillmorDotNet {

// Fetches queue statistics through a proxy that the constructor sets up. Each operation gets the
// proxy from Live(), hands the native status to ThrowOnFailure and builds its result only after
// that. The two hour queries share GetHour, and a fetched page set is handed to a SqiPageCltn,
// through which its pages are read.
SqiClient::SqiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                     TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.SqiClient", hostName, userId, password, module,
                              transport)
{
    CreateNative([](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
        return new SqiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP, A.ConnEventP, A.Port);
    });
}

SqiClient::~SqiClient()
{
    Dispose();
}

TLiveProxy<SqiClientDotNetProxy> SqiClient::Live() const
{
    return LiveAs<SqiClientDotNetProxy>();
}

std::unique_ptr<QmStringList> SqiClient::GetFiles()
{
    TQmfRef<CQmfStringList> DirP;
    ThrowOnFailure(Live()->GetDir(&DirP));
    return std::make_unique<QmStringList>(DirP.Get());
}

void SqiClient::FileOpen(StringArg fileName)
{
    // Live() runs before the name check, so a failure it raises comes ahead of one about fileName.
    const auto P = Live();
    ThrowOnFailure(P->FileOpen(RequireText(fileName, "fileName")));
}

void SqiClient::GetFirstHour(int64_t* weekRef, int64_t* hourRef)
{
    GetHour(true, weekRef, hourRef);
}

void SqiClient::GetLastHour(int64_t* weekRef, int64_t* hourRef)
{
    GetHour(false, weekRef, hourRef);
}

void SqiClient::GetHour(bool First, int64_t* weekRef, int64_t* hourRef)
{
    // Both pointers are checked before the native call and written only after it has passed, so a
    // failure leaves the caller's values as they were.
    RequireArg(weekRef, "weekRef");
    RequireArg(hourRef, "hourRef");
    const auto P = Live();
    uint32_t Week = 0, Hour = 0;
    ThrowOnFailure(First ? P->GetFirstHour(&Week, &Hour) : P->GetLastHour(&Week, &Hour));
    *weekRef = int64_t{Week};
    *hourRef = int64_t{Hour};
}

std::unique_ptr<SqiPageCltn> SqiClient::GetPageCltn(int64_t week, int64_t hour, int64_t count)
{
    const auto P = Live();
    const uint32_t Week = RequireNonNegative(week, "week");
    const uint32_t Hour = RequireNonNegative(hour, "hour");
    TQmfRef<CSqiPageSet> SetP;
    ThrowOnFailure(P->GetPageList(Week, Hour, static_cast<uint32_t>(count), &SetP));
    auto CltnP = std::make_unique<SqiPageCltn>();
    // If SetPageSet throws, CltnP frees the new collection and the caller gets nothing.
    CltnP->SetPageSet(SetP);
    return CltnP;
}

} // namespace Tavrin::QuillmorDotNet
