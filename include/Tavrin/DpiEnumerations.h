// The enumerations of the provisioning records' flag, state and type fields, each with its name
// table (DpiDevFlagNames ...; see Qmf/QmfEnumTable.h for the lookups). Flag sets have the
// bitwise operators. DpiErrorCode is in Tavrin/QuillmorErrorCodes.h.
#pragma once

#include "Interface/DpiEnumTables.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/FlagSet.h"
#include "Tavrin/QuillmorErrorCodes.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// Of each enumeration E: Flags, whether it is a flag set, and Names, its name table.
template <typename E> struct DpiEnumInfo;

#define QM_DPI_ENUM_MEMBER(Member, Value) Member = Value,
#define QM_DPI_ENUM_KIND_Flags(Enum) QUILLMOR_FLAG_SET(Enum)
#define QM_DPI_ENUM_KIND_Values(Enum)
#define QM_DPI_ENUM_IS_FLAGS_Flags true
#define QM_DPI_ENUM_IS_FLAGS_Values false
// Each name table is made inside a struct whose E names its enumeration.
#define QM_DPI_ENUM_NAME(Member, Value) {E::Member, #Member},
#define QM_DPI_ENUM(Enum, Kind)                                                                    \
    enum class Enum : uint32_t                                                                     \
    {                                                                                              \
        DPI_ENUM_##Enum(QM_DPI_ENUM_MEMBER)                                                        \
    };                                                                                             \
    QM_DPI_ENUM_KIND_##Kind(Enum) struct Enum##Table                                               \
    {                                                                                              \
        using E = Enum;                                                                            \
        static constexpr TQmfEnumName<Enum> Names[] = {DPI_ENUM_##Enum(QM_DPI_ENUM_NAME)};         \
    };                                                                                             \
    inline constexpr const auto& Enum##Names = Enum##Table::Names;                                 \
    template <> struct DpiEnumInfo<Enum>                                                           \
    {                                                                                              \
        static constexpr bool Flags = QM_DPI_ENUM_IS_FLAGS_##Kind;                                 \
        static constexpr const auto& Names = Enum##Table::Names;                                   \
    };

DPI_ENUMERATIONS(QM_DPI_ENUM)

#undef QM_DPI_ENUM
#undef QM_DPI_ENUM_NAME
#undef QM_DPI_ENUM_IS_FLAGS_Values
#undef QM_DPI_ENUM_IS_FLAGS_Flags
#undef QM_DPI_ENUM_KIND_Values
#undef QM_DPI_ENUM_KIND_Flags
#undef QM_DPI_ENUM_MEMBER

} // namespace Tavrin::QuillmorDotNet
