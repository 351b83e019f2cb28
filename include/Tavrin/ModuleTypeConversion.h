// ModuleTypeConversion: module types to the names the system status tools show, and back.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/StringArg.h"

#include <optional>
#include <string>

namespace Tavrin::QuillmorDotNet {

class ModuleTypeConversion
{
public:
    ModuleTypeConversion() = delete;

    // The module whose name (see getModuleName) equals modName, ignoring case; GeneralException
    // with FailCode 0xFFFFFFFF when none does (a null name included).
    static ModuleType getModuleId(StringArg modName);
    // The member's name, except "CoverageMonitor" for Monitor; empty for a value that names no
    // module.
    static std::optional<std::string> getModuleName(ModuleType id);
};

} // namespace Tavrin::QuillmorDotNet
