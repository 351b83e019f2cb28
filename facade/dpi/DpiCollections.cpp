// The shared pool of the provisioning facade and the checks and errors of its collections.
#include "Tavrin/DpiCollections.h"

#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadePool.h"
#include "facade/FacadeText.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Tavrin::QuillmorDotNet::DpiCltnDetail {

namespace {

// Supplies the provisioning collections with one process-wide pool and with their shared argument
// checks and exceptions. MaxRows and RowIndex narrow the public 64-bit numbers to 32 bits only
// after checking them, so nothing is cut off. The Throw functions do not return.
constexpr uint32_t PoolBytes = 2097152;
constexpr char NamespacePrefix[] = "Tavrin.QuillmorDotNet.";

} // namespace

CQmfPool* SharedPool()
{
    static CQmfPool* const PoolP = MakeProcessPool(PoolBytes, "DpiClient");
    return PoolP;
}

void ThrowNoNative(const char* FullNameP)
{
    std::string Param(FullNameP);
    // Position 0 makes rfind match only at the start: "Tavrin.QuillmorDotNet.DpiClient" is
    // reported as "dpiClient".
    if (Param.rfind(NamespacePrefix, 0) == 0) Param.erase(0, std::strlen(NamespacePrefix));
    if (!Param.empty()) Param[0] = char(std::tolower(static_cast<unsigned char>(Param[0])));
    ThrowArgumentNull(Param.c_str());
}

uint32_t MaxRows(int64_t maxRows)
{
    RequireNonNegative(maxRows, "maxRows");
    // 4294967295 is still accepted; one more is reported as lack of memory, not as a range error.
    if (maxRows > int64_t{UINT32_MAX}) ThrowNoRoom();
    return uint32_t(maxRows);
}

void ThrowNoRoom()
{
    throw OutOfMemoryException("Internal collection object could not be created.");
}

uint32_t RowIndex(int64_t index, uint32_t Count)
{
    // With a Count of 0 every index is refused.
    if (index >= 0 && index < int64_t{Count}) return uint32_t(index);
    throw ArgumentOutOfRangeException("index", "This collection only has " + std::to_string(Count) +
                                                   " row(s).");
}

void ThrowFull()
{
    throw GeneralException(int64_t{QmfRc::TableFull});
}

} // namespace Tavrin::QuillmorDotNet::DpiCltnDetail
