// DpiClient: every provisioning operation over the proxy, made from the rows of DpiRequests.h:
// the disposed check, the argument checks, the native call and its result.
#include "Tavrin/DpiClient.h"

#include "Interface/CDpiClient.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/QuillmorClientDotNetProxy.h"
#include "facade/dpi/DpiFacadeText.h"

#include <cstring>
#include <string>

namespace Tavrin::QuillmorDotNet {

namespace {

// The name of a native parameter in the public class's errors: a device's PAddr is its
// DeviceId, a text loses its pointer suffix.
std::string FacadeParam(const char* OperationP, const char* NativeP)
{
    // OperationP is the caller's __func__, so "Device" may stand anywhere in the method's name; in
    // other operations PAddr keeps its name.
    if (std::strcmp(NativeP, "PAddr") == 0 && std::strstr(OperationP, "Device")) return "DeviceId";
    // Matched by its full name, so another parameter with a pointer suffix needs a line of its own
    // here.
    if (std::strcmp(NativeP, "AliasP") == 0) return "Alias";
    return NativeP;
}

uint32_t Key(int64_t Value, const char* OperationP, const char* NativeP)
{
    const std::string Param = FacadeParam(OperationP, NativeP);
    // Both ends are accepted; -1 or 4294967296 gives no value and reaches the throw.
    if (const std::optional<uint32_t> V = Unsigned32(Value)) return *V;
    throw ArgumentOutOfRangeException(Param, Param + " must be between 0 and " +
                                                 DpiGrouped(UINT32_MAX) + ".");
}

const char* Text(StringArg Value, const char* OperationP, const char* NativeP)
{
    return RequireText(Value, FacadeParam(OperationP, NativeP).c_str());
}

template <typename CltnT> TQmfRef<typename CltnT::Native> Rows(CltnT* CltnP)
{
    // A null collection is refused under the argument name its own type supplies.
    return RequireArg(CltnP, CltnT::ArgNameP).NativeCltn();
}

} // namespace

DpiClient::DpiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                     TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.DpiClient", hostName, userId, password, module,
                              transport)
{
    // Made before the native client, so the pool is there before any operation can run.
    DpiCltnDetail::SharedPool();
    CreateNative([](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
        return new DpiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP, A.ConnEventP, A.Port);
    });
}

DpiClient::~DpiClient()
{
    // Runs before the base class is destroyed, while this object is still a whole DpiClient.
    Dispose();
}

TLiveProxy<DpiClientDotNetProxy> DpiClient::Live() const
{
    return LiveAs<DpiClientDotNetProxy>();
}

// The checked arguments of each kind, as locals, and as the native call takes them.
#define QM_DPI_CHECK_None
// The V suffix keeps the checked 32-bit local apart from the caller's parameter: PAddr is checked
// into PAddrV, and #Name gives the error its name.
#define QM_DPI_CHECK_U32(Name) const uint32_t Name##V = Key(Name, __func__, #Name);
// A is checked first, so when both are out of range the error names A.
#define QM_DPI_CHECK_TwoU32(A, B)                                                                  \
    const uint32_t A##V = Key(A, __func__, #A);                                                    \
    const uint32_t B##V = Key(B, __func__, #B);
#define QM_DPI_CHECK_Text(Name) const char* Name##V = Text(Name, __func__, #Name);
// RowsP holds its reference until the method returns, so the rows passed as *RowsP stay alive
// during the call.
#define QM_DPI_CHECK_Cltn(T) const TQmfRef<TDpiCltn<T>> RowsP = Rows(Cltn);
#define QM_DPI_CHECK_Keys

// Each of these is a count and a parenthesized list of that many arguments, so TwoU32(A, B)
// becomes 2, (AV, BV). Change the two together.
#define QM_DPI_NATIVE_None 0, ()
#define QM_DPI_NATIVE_U32(Name) 1, (Name##V)
#define QM_DPI_NATIVE_TwoU32(A, B) 2, (A##V, B##V)
#define QM_DPI_NATIVE_Text(Name) 1, (Name##V)
#define QM_DPI_NATIVE_Cltn(T) 1, (*RowsP)
// The one argument is a null pointer, which is why Keys has nothing to check.
#define QM_DPI_NATIVE_Keys 1, (nullptr)

// The output: declared before the call, passed to it, and what the member returns.
#define QM_DPI_OUT_DECLARE_None
#define QM_DPI_OUT_DECLARE_Count uint32_t Count = 0;
#define QM_DPI_OUT_DECLARE_Cltn(T) TQmfRef<TDpiCltn<T>> OutP;
#define QM_DPI_OUT_PASS_None
#define QM_DPI_OUT_PASS_Count &Count
#define QM_DPI_OUT_PASS_Cltn(T) &OutP
#define QM_DPI_RETURN_None ThrowOnFailure(Result);
// A failed call does not throw here: a nonzero result is itself returned, and the count only when
// the result is 0.
#define QM_DPI_RETURN_Count return int64_t{Result ? Result : Count};
// The check comes first, so OutP is wrapped in a public collection only after a successful call.
#define QM_DPI_RETURN_Cltn(T)                                                                      \
    ThrowOnFailure(Result);                                                                        \
    return std::make_unique<DpiCltnOf<T>>(OutP);

// Defines one method for one request row. Live comes first, so a disposed client is reported
// before a bad argument; then come the checks, the output variable, the call and the return. For a
// U32 argument and a Count output that is Key, Count = 0, a call ending in &Count, and the return
// of Result or Count.
#define QM_DPI_FACADE_DEFINE(Op, ID, Request, Arg, Out)                                            \
    QM_DPI_FACADE_RESULT_##Out DpiClient::Op(QM_DPI_FACADE_PARAMS_##Arg)                           \
    {                                                                                              \
        const auto P = Live();                                                                     \
        QM_DPI_CHECK_##Arg QM_DPI_OUT_DECLARE_##Out const uint32_t Result =                        \
            P->Op(DPI_APPLY(DPI_CAT(QM_IF_PARAMS, DPI_OUT_THEN_##Out), QM_DPI_NATIVE_##Arg)        \
                      QM_DPI_OUT_PASS_##Out);                                                      \
        QM_DPI_RETURN_##Out                                                                        \
    }

// A new row gets its method here without further code, provided that its Arg and Out are suffixes
// for which the macros above exist.
DPI_REQUESTS(QM_DPI_FACADE_DEFINE)

} // namespace Tavrin::QuillmorDotNet
