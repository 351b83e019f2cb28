// Module names and the module port table, looked up both ways.
#include "Tavrin/ModulePorts.h"

#include "Tavrin/PlatformExceptions.h"

#include <strings.h>

#include <string>

namespace Tavrin::QuillmorDotNet {

namespace {

struct ModuleName
{
    ModuleType Module;
    const char* NameP;
};

#define QUILLMOR_MODULE_NAME(Name, Value) {ModuleType::Name, #Name},
constexpr ModuleName ModuleNames[] = {QUILLMOR_MODULE_TYPES(QUILLMOR_MODULE_NAME)};
#undef QUILLMOR_MODULE_NAME

} // namespace

const char* ModuleTypeName(ModuleType Module)
{
    for (const ModuleName& Entry : ModuleNames)
        if (Entry.Module == Module) return Entry.NameP;
    return nullptr;
}

std::optional<ModuleType> ModuleTypeFromName(std::string_view Name)
{
    for (const ModuleName& Entry : ModuleNames)
        if (std::char_traits<char>::length(Entry.NameP) == Name.size() &&
            ::strncasecmp(Entry.NameP, Name.data(), Name.size()) == 0)
            return Entry.Module;
    return std::nullopt;
}

int64_t ModulePort(ModuleType Module, TransportType Transport)
{
    for (const ModulePortRow& Row : ModulePortTable)
        if (Row.Module == Module)
            return Transport == TransportType::Tcp ? Row.TcpPort : Row.SslPort;
    throw ArgumentOutOfRangeException("Module", "Module is not a valid ModuleType.");
}

uint32_t PortTransportKind(int64_t Port)
{
    for (const ModulePortRow& Row : ModulePortTable) {
        if (Port == Row.TcpPort) return PortKindTcp;
        if (Port == Row.SslPort) return PortKindSsl;
    }
    return PortKindNone;
}

} // namespace Tavrin::QuillmorDotNet
