// SqiClient: the public client of the queue statistics interface: the server's hourly
// statistics files, listed and opened, the first and last hour stored, and the pages of a range
// of hours with their tallies.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/QmStringList.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/SqiPage.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>

class CSqiClient;

namespace Tavrin::QuillmorDotNet {

template <typename T> class QuillmorClientDotNetProxy;
// The proxy adds nothing to the native client: the interface has no notifications.
using SqiClientDotNetProxy = QuillmorClientDotNetProxy<CSqiClient>;

// Every operation raises ObjectDisposedException after Dispose() and GeneralException with the
// native code when the server or the transport refuses; argument errors are raised before
// anything is sent.
class SqiClient : public QuillmorInterfaceClient
{
public:
    // The checks and the port of QuillmorClient.
    SqiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
              TransportType transport);
    ~SqiClient() override;

    // The names of the statistics files.
    std::unique_ptr<QmStringList> GetFiles();
    // A null name raises ArgumentNullException for "fileName".
    void FileOpen(StringArg fileName);
    // The week and hour of the first or last hour stored, written to the references; missing
    // references raise ArgumentNullException ("weekRef", then "hourRef"), before the disposed
    // check.
    void GetFirstHour(int64_t* weekRef, int64_t* hourRef);
    void GetLastHour(int64_t* weekRef, int64_t* hourRef);
    // The pages of count hours from hour hour of week week. Negative week or hour raise
    // ArgumentOutOfRangeException ("week must be non-negative.", "hour must be
    // non-negative."); week, hour and count are sent as their low 32 bits.
    std::unique_ptr<SqiPageCltn> GetPageCltn(int64_t week, int64_t hour, int64_t count);

private:
    TLiveProxy<SqiClientDotNetProxy> Live() const;
    void GetHour(bool First, int64_t* weekRef, int64_t* hourRef);
};

} // namespace Tavrin::QuillmorDotNet
