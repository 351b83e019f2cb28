// Checks and conversions of the configuration classes.
#include "facade/CfgFacade.h"

#include "Qmf/CQmfParseException.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"

#include <string>

namespace Tavrin::QuillmorDotNet {

// Checks arguments and raises the public exceptions for the configuration classes, so that their
// methods share the same error texts and types.
const char* CfgRequireName(StringArg name)
{
    return RequireText(name, "name");
}

uint32_t CfgRequireIndex(int64_t index)
{
    return CfgRequireField(index, "index");
}

uint32_t CfgRequireField(int64_t Val, const char* ParamName)
{
    // Tested before the cast, since -1 would otherwise turn into 4294967295.
    if (Val < 0)
        throw ArgumentOutOfRangeException(ParamName,
                                          std::string(ParamName) + " must be non-negative.");
    return static_cast<uint32_t>(Val);
}

void CfgThrowDisposed(const char* ClassName)
{
    // "CfgFile" is reported as "Tavrin.QuillmorDotNet.CfgFile".
    throw ObjectDisposedException(std::string("Tavrin.QuillmorDotNet.") + ClassName);
}

void CfgThrowParsing(const CQmfParseException& E)
{
    // Carries over the line number and result code, not the parser's message.
    throw ParsingException(int64_t{E.LineNum()}, int64_t{E.Result()});
}

} // namespace Tavrin::QuillmorDotNet
