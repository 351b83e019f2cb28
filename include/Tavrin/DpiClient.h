// DpiClient: the public client of the provisioning database. One member per operation of the
// native client (DPI_REQUESTS in Interface/DpiRequests.h), with the same name and arguments:
// keys as 64-bit numbers, texts as StringArg, collections as the classes of
// Tavrin/DpiCollections.h. Reads return a new collection, counts the answer's value, the others
// nothing.
#pragma once

#include "Interface/DpiRequests.h"
#include "Tavrin/DpiCollections.h"
#include "Tavrin/DpiEnumerations.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>

class CDpiClient;

namespace Tavrin::QuillmorDotNet {

template <typename T> class QuillmorClientDotNetProxy;
// The proxy adds nothing to the native client: the interface has no inbound requests.
using DpiClientDotNetProxy = QuillmorClientDotNetProxy<CDpiClient>;

// What each member takes and gives, by the kinds of its row (see DpiRequests.h).
#define QM_DPI_FACADE_PARAMS_None
#define QM_DPI_FACADE_PARAMS_U32(Name) int64_t Name
#define QM_DPI_FACADE_PARAMS_TwoU32(A, B) int64_t A, int64_t B
#define QM_DPI_FACADE_PARAMS_Text(Name) StringArg Name
#define QM_DPI_FACADE_PARAMS_Cltn(T) DpiCltnOf<T>* Cltn
#define QM_DPI_FACADE_PARAMS_Keys
#define QM_DPI_FACADE_RESULT_None void
#define QM_DPI_FACADE_RESULT_Count int64_t
#define QM_DPI_FACADE_RESULT_Cltn(T) std::unique_ptr<DpiCltnOf<T>>
#define QM_DPI_FACADE_DECLARE(Op, ID, Request, Arg, Out)                                           \
    QM_DPI_FACADE_RESULT_##Out Op(QM_DPI_FACADE_PARAMS_##Arg);

// Every member raises ObjectDisposedException after Dispose(), then checks its arguments before
// anything is sent: a key outside 0 to 4294967295 raises ArgumentOutOfRangeException ("DeviceId
// must be between 0 and 4,294,967,295."; keys are named as in DpiRequests.h, a device's PAddr
// as DeviceId), a null text or collection ArgumentNullException ("Alias cannot be null.",
// "DeviceCltn cannot be null."). A refusal by the server or the transport raises
// GeneralException with its code, except for the counts, which return the answer's value as it
// is (a failed count reads as its code). Adds and puts leave the caller's collection as it was,
// readable.
class DpiClient : public QuillmorInterfaceClient
{
public:
    // The checks and the port of QuillmorClient; the first client makes the shared pool.
    DpiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
              TransportType transport);
    ~DpiClient() override;

    DPI_REQUESTS(QM_DPI_FACADE_DECLARE)

private:
    TLiveProxy<DpiClientDotNetProxy> Live() const;
};

} // namespace Tavrin::QuillmorDotNet
