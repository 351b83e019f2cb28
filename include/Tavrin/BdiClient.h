// BdiClient: the public client of the billing data interface: the next batch of billing records
// that the server holds for its collector.
#pragma once

#include "Tavrin/BdiRecordSet.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>

class CBdiClient;

namespace Tavrin::QuillmorDotNet {

template <typename T> class QuillmorClientDotNetProxy;
// The proxy adds nothing to the native client: the interface has no notifications.
using BdiClientDotNetProxy = QuillmorClientDotNetProxy<CBdiClient>;

// Every client takes its buffers from one pool of the process, "BdiClient" (2 MiB), made by the
// first client. Operations raise ObjectDisposedException after Dispose() and GeneralException
// with the native code when the server or the transport refuses; argument errors are raised
// before anything is sent.
class BdiClient : public QuillmorInterfaceClient
{
public:
    // The checks and the port of QuillmorClient.
    BdiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
              TransportType transport);
    ~BdiClient() override;

    // The next batch of at most maxCount records. A count outside 0 to 4294967295 raises
    // ArgumentOutOfRangeException "MaxCount must be between 0 and 4,294,967,295.".
    std::unique_ptr<BdiRecordSet> GetNext(int64_t maxCount);

private:
    TLiveProxy<BdiClientDotNetProxy> Live() const;
};

} // namespace Tavrin::QuillmorDotNet
