// Module names and the module port table, looked up both ways.
#include "Tavrin/ModulePorts.h"

#include "Tavrin/PlatformExceptions.h"

#include <string>

namespace Tavrin::QuillmorDotNet {

// Converts module types to names and back, and searches ModulePortTable in both directions. An
// unlisted module raises ArgumentOutOfRangeException, while an unlisted port simply yields
// PortKindNone.
const char* ModuleTypeName(ModuleType Module)
{
    return QmfEnumName(ModuleTypeNames, Module);
}

std::optional<ModuleType> ModuleTypeFromName(std::string_view Name)
{
    return QmfEnumFromName(ModuleTypeNames, Name);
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
        // The first matching row decides, and within a row TCP is tested before SSL.
        if (Port == Row.TcpPort) return PortKindTcp;
        if (Port == Row.SslPort) return PortKindSsl;
    }
    return PortKindNone;
}

} // namespace Tavrin::QuillmorDotNet
