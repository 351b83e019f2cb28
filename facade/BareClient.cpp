// The connect-only client and its facade.
#include "facade/BareClient.h"

#include "Qmf/CQmfPool.h"
#include "facade/QuillmorClientDotNetProxy.h"

// Supplies a native client that handles no messages and a facade that creates it through a proxy
// and reads connection details back from that proxy. The constructor's factory makes the proxy,
// and each getter fetches it anew with LiveProxy.
CBareClient::CBareClient(const TriConfig* ConfigP, TQmfRef<CQmfLogSink> TopicLoggerP,
                         TQmfRef<CQmfLogSink> MainLoggerP)
    : CTriClient(ConfigP, QmfCreateMallocPool(0, false, "Bare Client"), TopicLoggerP, MainLoggerP)
{
}

TQmfRef<CTriPdu> CBareClient::NewPdu(uint32_t, uint32_t, uint32_t)
{
    // The empty reference means that no PDU is made, whatever the id or lengths.
    return TQmfRef<CTriPdu>();
}

void CBareClient::Notify_Req(TQmfRef<CTriPdu>, CTriRspTx*, bool) {}

namespace Tavrin::QuillmorDotNet {

namespace {

using BareProxy = QuillmorClientDotNetProxy<CBareClient>;

} // namespace

BareClient::BareClient(const TriConfig* ConfigP, StringArg hostName, StringArg userId,
                       StringArg password, ModuleType module, TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.BareClient", hostName, userId, password,
                              module, transport)
{
    CreateNative([ConfigP](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
        // The lambda captures the pointer, not the configuration, which therefore has to stay
        // valid while the proxy uses it.
        return new BareProxy(A.HostNameP, A.UserIdP, A.PasswordP, A.ConnEventP, A.Port, ConfigP);
    });
}

BareClient::~BareClient()
{
    Dispose();
}

TriConnectUri BareClient::ConnectAddress() const
{
    TQmfRef<QuillmorProxyLink> ProxyP = LiveProxy();
    // The downcast holds because the factory in the constructor creates nothing but a BareProxy.
    return static_cast<BareProxy*>(ProxyP.Get())->Uri();
}

int32_t BareClient::Port() const
{
    TQmfRef<QuillmorProxyLink> ProxyP = LiveProxy();
    return static_cast<BareProxy*>(ProxyP.Get())->Port();
}

uint32_t BareClient::TransportKind() const
{
    TQmfRef<QuillmorProxyLink> ProxyP = LiveProxy();
    return static_cast<BareProxy*>(ProxyP.Get())->TransportKind();
}

} // namespace Tavrin::QuillmorDotNet
