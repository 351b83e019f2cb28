// Internal helpers of the public classes for checking arguments and composing message texts.
#pragma once

#include "Tavrin/StringArg.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin::QuillmorDotNet {

// Raises ArgumentNullException for ParamNameP with "<ParamNameP> cannot be null.".
[[noreturn]] void ThrowArgumentNull(const char* ParamNameP);

// The text of a string argument; a null one raises ArgumentNullException for ParamNameP.
const char* RequireText(StringArg Text, const char* ParamNameP);

// The low 32 bits of a non-negative number argument; a negative one raises
// ArgumentOutOfRangeException for ParamNameP with "<ParamNameP> must be non-negative.".
uint32_t RequireNonNegative(int64_t Value, const char* ParamNameP);

// The object a pointer argument points to; a null one raises ArgumentNullException for
// ParamNameP.
template <typename T> T& RequireArg(T* ArgP, const char* ParamNameP)
{
    if (!ArgP) ThrowArgumentNull(ParamNameP);
    return *ArgP;
}

// Value when it lies in Min to Max; otherwise ArgumentOutOfRangeException for ParamNameP with
// MessageP.
int64_t RequireRange(int64_t Value, int64_t Min, int64_t Max, const char* ParamNameP,
                     const char* MessageP);

// Value as a 32-bit number when it lies in 0 to 4294967295, for indexes and positions that name
// nothing outside that range; empty otherwise.
std::optional<uint32_t> Unsigned32(int64_t Value);

// The text of a message argument; a null one raises ArgumentNullException for "msg".
std::string MessageText(StringArg Msg);

// The member name of a code of a family the library defines (framework, transport, payload
// codec), or null.
const char* QuillmorCodeName(int64_t FailCode);

// "Operation failed with code 0x4100040F (IncompatibleType)."; the name is left out for a code
// that no family of the library defines.
std::string DefaultFailMessage(int64_t FailCode);

} // namespace Tavrin::QuillmorDotNet
