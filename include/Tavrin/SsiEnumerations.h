// The enumerations of the system status client: file actions, module states, alarm levels and
// user group levels, with the name table of each (see Qmf/QmfEnumTable.h for the lookups).
#pragma once

#include "Interface/SsiEnumTables.h"
#include "Qmf/QmfEnumTable.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

// Builds four 32-bit enumerations and a name table for each from shared entry lists. Each list is
// expanded twice, through one macro that writes enumerators and another that writes value and name
// pairs, so an added entry reaches both in the same order.
#define QM_SSI_FILE_ACTION(Native, Public, Value) Public = Value,
enum class SsiFileAction : uint32_t
{
    SSI_FILE_ACTIONS(QM_SSI_FILE_ACTION)
};
#undef QM_SSI_FILE_ACTION

// An entry Running becomes ModRunning; Text is taken only because the list passes it, and is
// dropped.
#define QM_SSI_MOD_STATE(Name, Value, Text) Mod##Name = Value,
enum class SsiModState : uint32_t
{
    SSI_PLAIN_MODULE_STATES(QM_SSI_MOD_STATE)
};
#undef QM_SSI_MOD_STATE

#define QM_SSI_ALARM_LEVEL(Name, Value) Name = Value,
enum class SsiAlarmLevel : uint32_t
{
    SSI_ALARM_LEVELS(QM_SSI_ALARM_LEVEL)
};
#undef QM_SSI_ALARM_LEVEL

// With uint32_t fixed as its underlying type, the enumeration can hold a number that has no
// enumerator, and so no table entry.
#define QM_SSI_USER_GROUP(Name, Value) UserGroup_##Name = Value,
enum class SsiUserGroupLevel : uint32_t
{
    SSI_USER_GROUPS(QM_SSI_USER_GROUP)
};
#undef QM_SSI_USER_GROUP

// The member names: "FileMod", "ModRunning", "Major", "UserGroup_Root".
#define QM_SSI_FILE_ACTION_NAME(Native, Public, Value) {SsiFileAction::Public, #Public},
inline constexpr TQmfEnumName<SsiFileAction> SsiFileActionNames[] = {
    SSI_FILE_ACTIONS(QM_SSI_FILE_ACTION_NAME)};
#undef QM_SSI_FILE_ACTION_NAME

#define QM_SSI_MOD_STATE_NAME(Name, Value, Text) {SsiModState::Mod##Name, "Mod" #Name},
inline constexpr TQmfEnumName<SsiModState> SsiModStateNames[] = {
    SSI_PLAIN_MODULE_STATES(QM_SSI_MOD_STATE_NAME)};
#undef QM_SSI_MOD_STATE_NAME

#define QM_SSI_ALARM_LEVEL_NAME(Name, Value) {SsiAlarmLevel::Name, #Name},
inline constexpr TQmfEnumName<SsiAlarmLevel> SsiAlarmLevelNames[] = {
    SSI_ALARM_LEVELS(QM_SSI_ALARM_LEVEL_NAME)};
#undef QM_SSI_ALARM_LEVEL_NAME

// Adjacent literals join, so Root gives "UserGroup_Root"; this prefix is separate from the
// enumerator's, so change both together.
#define QM_SSI_USER_GROUP_NAME(Name, Value)                                                        \
    {SsiUserGroupLevel::UserGroup_##Name, "UserGroup_" #Name},
inline constexpr TQmfEnumName<SsiUserGroupLevel> SsiUserGroupNames[] = {
    SSI_USER_GROUPS(QM_SSI_USER_GROUP_NAME)};
#undef QM_SSI_USER_GROUP_NAME

} // namespace Tavrin::QuillmorDotNet
