// The checks of the provisioning views' setters and of the client's keys, with their texts.
#include "Tavrin/DpiFieldShapes.h"

#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/dpi/DpiFacadeText.h"

#include <cstring>
#include <string>

namespace Tavrin::QuillmorDotNet {

// Checks the values given to setters and keys, and throws with the parameter's name and the broken
// limit in the text. Range and NonNegative only pass or throw, while the others also return the
// checked index or length for the caller to go on with. DpiGrouped writes the numbers for the
// range texts.
std::string DpiGrouped(int64_t Value)
{
    const bool Negative = Value < 0;
    // The smallest int64_t cannot be negated, so 1 is added before the negation and put back in
    // unsigned arithmetic: -5 becomes 4, then 5.
    std::string Digits = std::to_string(Negative ? -(Value + 1) + uint64_t{1} : uint64_t(Value));
    // Going from the right keeps the places still to come unshifted: 4294967295 gets commas at 7,
    // 4 and 1. Three digits or fewer get none.
    for (size_t At = Digits.size(); At > 3; At -= 3)
        Digits.insert(At - 3, ",");
    return Negative ? "-" + Digits : Digits;
}

namespace DpiShapeCheck {

void Range(int64_t Value, int64_t Min, int64_t Max, const char* PropertyP)
{
    if (Value >= Min && Value <= Max) return;
    throw ArgumentOutOfRangeException(PropertyP, std::string(PropertyP) + " must be between " +
                                                     DpiGrouped(Min) + " and " + DpiGrouped(Max) +
                                                     ".");
}

void NonNegative(int64_t Value, const char* PropertyP)
{
    RequireNonNegative(Value, PropertyP);
}

uint32_t Index(int64_t Index, uint32_t Count, const char* FieldP)
{
    // With a Count of 4, index 3 passes and 4 throws "0 through 3".
    if (Index >= 0 && Index < int64_t{Count}) return uint32_t(Index);
    throw ArgumentOutOfRangeException(FieldP, "Valid index values are 0 through " +
                                                  std::to_string(Count - 1) + ".");
}

size_t Text(StringArg Text, size_t MaxLen, const char* ParamP)
{
    // Null is refused before strlen reads the text. The length is in bytes without the terminator,
    // and exactly MaxLen passes.
    const size_t Len = std::strlen(RequireText(Text, ParamP));
    if (Len > MaxLen)
        throw ArgumentOutOfRangeException(ParamP, std::string(ParamP) +
                                                      " has a maximum length of " +
                                                      std::to_string(MaxLen) + " characters.");
    return Len;
}

size_t Array(const void* ArrayP, size_t Size, size_t MaxLen, const char* ParamP)
{
    // Null is refused even when Size is 0.
    if (!ArrayP) ThrowArgumentNull(ParamP);
    if (Size > MaxLen)
        throw ArgumentOutOfRangeException(ParamP, std::string(ParamP) +
                                                      " has a maximum number of " +
                                                      std::to_string(MaxLen) + " elements.");
    return Size;
}

} // namespace DpiShapeCheck

} // namespace Tavrin::QuillmorDotNet
