// ModuleType, the server module a client connects to, and ModuleMask, a set of modules with one
// bit per module type.
#pragma once

#include "Interface/SsiEnumTables.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/FlagSet.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tavrin::QuillmorDotNet {

#define QUILLMOR_MODULE_TYPE_VALUE(Name, Value) Name = Value,
#define QUILLMOR_MODULE_MASK_BIT(Name, Value) Name = uint32_t{1} << Value,

enum class ModuleType : uint32_t
{
    QUILLMOR_MODULE_TYPES(QUILLMOR_MODULE_TYPE_VALUE)
};

enum class ModuleMask : uint32_t
{
    None = 0,
    QUILLMOR_MODULE_TYPES(QUILLMOR_MODULE_MASK_BIT) All = 0xFFFFFFFF,
};

#define QUILLMOR_MODULE_TYPE_NAME(Name, Value) {ModuleType::Name, #Name},
// Every module, in the order of their values, with its name.
inline constexpr TQmfEnumName<ModuleType> ModuleTypeNames[] = {
    QUILLMOR_MODULE_TYPES(QUILLMOR_MODULE_TYPE_NAME)};

#undef QUILLMOR_MODULE_TYPE_VALUE
#undef QUILLMOR_MODULE_MASK_BIT
#undef QUILLMOR_MODULE_TYPE_NAME

QUILLMOR_FLAG_SET_OPERATORS(ModuleMask)

// The member's name, such as "netSC"; null for a value that names no module.
const char* ModuleTypeName(ModuleType Module);
// The module of that name, compared without regard to case; empty for an unknown name.
std::optional<ModuleType> ModuleTypeFromName(std::string_view Name);

} // namespace Tavrin::QuillmorDotNet
