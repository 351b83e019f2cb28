// Argument checks and error conversions shared by the configuration classes.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/StringArg.h"

#include <cstdint>

class CQmfParseException;

namespace Tavrin::QuillmorDotNet {

// The text of an element or file name; null raises ArgumentNullException for "name".
const char* CfgRequireName(StringArg name);
// The low 32 bits of a non-negative index; a negative one raises ArgumentOutOfRangeException.
uint32_t CfgRequireIndex(int64_t index);
// The low 32 bits of a non-negative header field, refused for ParamName otherwise.
uint32_t CfgRequireField(int64_t Val, const char* ParamName);
[[noreturn]] void CfgThrowDisposed(const char* ClassName);

// The wrapped element; a wrapper whose element has been orphaned disposes itself first, and a
// disposed one raises ObjectDisposedException naming ClassName.
template <typename T> T& CfgLiveElement(DisposableRef<T>& Ref, const char* ClassName)
{
    if (!Ref.Disposed() && Ref.Get()->IsOrphan()) Ref.Dispose();
    if (Ref.Disposed()) CfgThrowDisposed(ClassName);
    return *Ref.Get();
}
// A native parse exception as ParsingException: its line (0xFFFFFFFF when none) and code.
[[noreturn]] void CfgThrowParsing(const CQmfParseException& E);

} // namespace Tavrin::QuillmorDotNet
