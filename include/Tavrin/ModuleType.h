// ModuleType, the server module a client connects to, and ModuleMask, a set of modules with one
// bit per module type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tavrin::QuillmorDotNet {

// The one list of modules: name and value. The mask bit of a module is 1 << value.
#define QUILLMOR_MODULE_TYPES(X)                                                                   \
    X(System, 0)                                                                                   \
    X(Core, 1)                                                                                     \
    X(Enterprise, 2)                                                                               \
    X(RZone, 3)                                                                                    \
    X(Bsm, 4)                                                                                      \
    X(BillX, 5)                                                                                    \
    X(Encoder, 6)                                                                                  \
    X(netSC, 7)                                                                                    \
    X(WebI, 8)                                                                                     \
    X(Gateway, 9)                                                                                  \
    X(SMTP, 10)                                                                                    \
    X(TNPP, 11)                                                                                    \
    X(SDP, 12)                                                                                     \
    X(MDT, 13)                                                                                     \
    X(TAP, 14)                                                                                     \
    X(Monitor, 15)                                                                                 \
    X(AlarmRelay, 16)                                                                              \
    X(WCTP, 17)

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

#undef QUILLMOR_MODULE_TYPE_VALUE
#undef QUILLMOR_MODULE_MASK_BIT

constexpr ModuleMask operator|(ModuleMask A, ModuleMask B)
{
    return static_cast<ModuleMask>(static_cast<uint32_t>(A) | static_cast<uint32_t>(B));
}
constexpr ModuleMask operator&(ModuleMask A, ModuleMask B)
{
    return static_cast<ModuleMask>(static_cast<uint32_t>(A) & static_cast<uint32_t>(B));
}
constexpr ModuleMask operator~(ModuleMask A)
{
    return static_cast<ModuleMask>(~static_cast<uint32_t>(A));
}
constexpr ModuleMask& operator|=(ModuleMask& A, ModuleMask B)
{
    return A = A | B;
}
constexpr ModuleMask& operator&=(ModuleMask& A, ModuleMask B)
{
    return A = A & B;
}

// The member's name, such as "netSC"; null for a value that names no module.
const char* ModuleTypeName(ModuleType Module);
// The module of that name, compared without regard to case; empty for an unknown name.
std::optional<ModuleType> ModuleTypeFromName(std::string_view Name);

} // namespace Tavrin::QuillmorDotNet
