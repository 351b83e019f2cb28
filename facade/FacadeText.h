// Internal helpers of the public classes for checking and composing message texts.
#pragma once

#include "Tavrin/StringArg.h"

#include <cstdint>
#include <string>

namespace Tavrin::QuillmorDotNet {

// The text of a message argument; a null one raises ArgumentNullException for "msg".
std::string MessageText(StringArg Msg);

// The member name of a code of a family the library defines (framework, transport, payload
// codec), or null.
const char* QuillmorCodeName(int64_t FailCode);

// "Operation failed with code 0x4100040F (IncompatibleType)."; the name is left out for a code
// that no family of the library defines.
std::string DefaultFailMessage(int64_t FailCode);

} // namespace Tavrin::QuillmorDotNet
