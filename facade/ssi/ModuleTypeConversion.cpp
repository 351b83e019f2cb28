// Module types to names and back, with the system status tools' name for the monitor.
#include "Tavrin/ModuleTypeConversion.h"

#include "Tavrin/GeneralException.h"

#include <strings.h>

namespace Tavrin::QuillmorDotNet {

namespace {

const char* ConversionName(ModuleType Module)
{
    return Module == ModuleType::Monitor ? "CoverageMonitor" : ModuleTypeName(Module);
}

} // namespace

ModuleType ModuleTypeConversion::getModuleId(StringArg modName)
{
    if (!modName.IsNull()) {
        for (const auto& Entry : ModuleTypeNames)
            if (::strcasecmp(ConversionName(Entry.Value), modName.c_str()) == 0) return Entry.Value;
    }
    throw GeneralException(int64_t{0xFFFFFFFF});
}

std::optional<std::string> ModuleTypeConversion::getModuleName(ModuleType id)
{
    const char* NameP = ConversionName(id);
    if (!NameP) return std::nullopt;
    return std::string(NameP);
}

} // namespace Tavrin::QuillmorDotNet
