// Argument checks of the public classes and the message texts of their exception classes.
#include "facade/FacadeText.h"

#include "Interface/BmiResultCodes.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/DpiResultCodes.h"
#include "Interface/SdiResultCodes.h"
#include "Interface/SqiResultCodes.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/PlatformExceptions.h"

#include <cinttypes>
#include <cstdio>

namespace Tavrin::QuillmorDotNet {

// Checks arguments for the public classes and composes the default text of failure codes. The
// Require functions return the usable value or throw an exception naming the parameter, so callers
// can nest them inside other calls. Unsigned32() reports an unusable number as empty instead.
// DefaultFailMessage() asks QuillmorCodeName() for a name and prints the bare number when there is
// none.
void ThrowArgumentNull(const char* ParamNameP)
{
    throw ArgumentNullException(ParamNameP, std::string(ParamNameP) + " cannot be null.");
}

uint32_t RequireNonNegative(int64_t Value, const char* ParamNameP)
{
    if (Value < 0)
        throw ArgumentOutOfRangeException(ParamNameP,
                                          std::string(ParamNameP) + " must be non-negative.");
    // Keeps the low 32 bits: 4294967301 becomes 5, where Unsigned32() would return empty.
    return static_cast<uint32_t>(Value);
}

const char* RequireText(StringArg Text, const char* ParamNameP)
{
    // Only null is refused; an empty string passes.
    if (Text.IsNull()) ThrowArgumentNull(ParamNameP);
    return Text.c_str();
}

int64_t RequireRange(int64_t Value, int64_t Min, int64_t Max, const char* ParamNameP,
                     const char* MessageP)
{
    // Both limits are allowed values.
    if (Value < Min || Value > Max) throw ArgumentOutOfRangeException(ParamNameP, MessageP);
    return Value;
}

std::optional<uint32_t> Unsigned32(int64_t Value)
{
    if (Value < 0 || Value > int64_t{UINT32_MAX}) return std::nullopt;
    return static_cast<uint32_t>(Value);
}

// GeneralException calls this while initializing its base, so a null message raises
// ArgumentNullException before any GeneralException exists.
std::string MessageText(StringArg Msg)
{
    return RequireText(Msg, "msg");
}

const char* QuillmorCodeName(int64_t FailCode)
{
    // Must precede the cast: 0x14100040F would otherwise be cut to 0x4100040F and given that
    // code's name.
    if (FailCode < 0 || FailCode > int64_t{UINT32_MAX}) return nullptr;
    const auto Code = static_cast<uint32_t>(FailCode);
    // The top byte has to be 0x41, as in 0x4100040F; other codes get no name.
    if (Code >> 24 != 0x41) return nullptr;
    switch (QmfCodeFamilyOf(Code)) {
    case 0x0:
        return QmfErrorCodeName(Code);
    case 0x1:
        return ZerERErrorCodeName(Code);
    case 0x2:
        return SsiErrorCodeName(Code);
    case 0x3:
        return BmiErrorCodeName(Code);
    case 0x7:
        return CmiErrorCodeName(Code);
    case 0x8:
        return DpiErrorCodeName(Code);
    case 0x9:
        return SqiErrorCodeName(Code);
    case 0xA:
        return SdiErrorCodeName(Code);
    case 0xB:
        return FspErrorCodeName(Code);
    default:
        return nullptr;
    }
}

std::string DefaultFailMessage(int64_t FailCode)
{
    char Text[96];
    const char* NameP = QuillmorCodeName(FailCode);
    // Eight digits is a minimum width: 5 prints as 0x00000005, while -1 prints sixteen F digits.
    // Text that exceeds the buffer is cut, not overrun.
    if (NameP)
        std::snprintf(Text, sizeof Text, "Operation failed with code 0x%08" PRIX64 " (%s).",
                      FailCode, NameP);
    else
        std::snprintf(Text, sizeof Text, "Operation failed with code 0x%08" PRIX64 ".",
                      static_cast<uint64_t>(FailCode));
    return Text;
}

} // namespace Tavrin::QuillmorDotNet
