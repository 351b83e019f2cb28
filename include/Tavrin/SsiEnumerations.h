// The enumerations of the system status client: file actions, module states, alarm levels and
// user group levels.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

enum class SsiFileAction : uint32_t
{
    FileDel = 0,
    FileAdd = 1,
    FileLok = 2,
    FileRel = 3,
    FileMod = 4,
    FileMon = 5,
};

enum class SsiModState : uint32_t
{
    ModFailed = 0,
    ModRestarting = 1,
    ModStarting = 2,
    ModRunning = 3,
    ModTardy = 4,
    ModTimeout = 5,
    ModStopping = 6,
    ModStopped = 7,
    ModUnknown = 8,
};

enum class SsiAlarmLevel : uint32_t
{
    Clear = 0,
    Info = 1,
    Minor = 2,
    Major = 3,
    Critical = 4,
    Fatal = 5,
};

enum class SsiUserGroupLevel : uint32_t
{
    UserGroup_Invalid = 0,
    UserGroup_Anonymous = 1,
    UserGroup_Agent = 2,
    UserGroup_CustServRep1 = 3,
    UserGroup_CustServRep2 = 4,
    UserGroup_CustServRep3 = 5,
    UserGroup_Technician1 = 6,
    UserGroup_Technician2 = 7,
    UserGroup_Technician3 = 8,
    UserGroup_Engineer1 = 9,
    UserGroup_Engineer2 = 10,
    UserGroup_Engineer3 = 11,
    UserGroup_Root = 12,
    UserGroup_Application = 13,
    UserGroup_Service = 14,
    UserGroup_System = 15,
};

} // namespace Tavrin::QuillmorDotNet
