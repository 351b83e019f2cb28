// The enumerations of the billing data client: what a record tells and its flags, each with its
// name table (see Qmf/QmfEnumTable.h for the lookups). BdiFlags has |, &, ~, |= and &=.
#pragma once

#include "Interface/BdiEnumTables.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/FlagSet.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

#define QM_BDI_MEMBER(Name, Value) Name = Value,
#define QM_BDI_NAME(Name, Value) {QM_BDI_ENUM::Name, #Name},

enum class BdiActivityType : uint32_t
{
    BDI_ACTIVITY_TYPES(QM_BDI_MEMBER)
};
#define QM_BDI_ENUM BdiActivityType
inline constexpr TQmfEnumName<BdiActivityType> BdiActivityTypeNames[] = {
    BDI_ACTIVITY_TYPES(QM_BDI_NAME)};
#undef QM_BDI_ENUM

enum class BdiFlags : uint32_t
{
    BDI_FLAGS(QM_BDI_MEMBER)
};
#define QM_BDI_ENUM BdiFlags
inline constexpr TQmfEnumName<BdiFlags> BdiFlagsNames[] = {BDI_FLAGS(QM_BDI_NAME)};
#undef QM_BDI_ENUM
QUILLMOR_FLAG_SET(BdiFlags)

#undef QM_BDI_MEMBER
#undef QM_BDI_NAME

} // namespace Tavrin::QuillmorDotNet
