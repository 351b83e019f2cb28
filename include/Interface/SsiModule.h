// Server modules as the system status interface names them: identifiers and names, the states a
// module reports, and its modes.
#pragma once

#include <cstdint>

constexpr uint32_t SsiNoModuleID = 0xFFFFFFFF;

// "System" (0) to "WCTP" (17) and "Shadow" (31); null for identifiers without a name.
const char* SsiModuleName(uint32_t ModuleID);
// True for exactly the identifiers that have a name.
bool SsiValidModuleID(uint32_t ModuleID);
// The first identifier whose name equals NameP, ignoring case; SsiNoModuleID when none does (or
// NameP is null).
uint32_t SsiModuleID(const char* NameP);

enum SsiModuleState : uint32_t
{
    SsiModuleState_Failed = 0,
    SsiModuleState_Restarting = 1,
    SsiModuleState_Starting = 2,
    SsiModuleState_Running = 3,
    SsiModuleState_Tardy = 4,
    SsiModuleState_Timeout = 5,
    SsiModuleState_Stopping = 6,
    SsiModuleState_Stopped = 7,
    SsiModuleState_Unknown = 8,
    // Redundancy states.
    SsiModuleState_Booting = 101,
    SsiModuleState_StartActive = 102,
    SsiModuleState_Active = 103,
    SsiModuleState_StopActive = 104,
    SsiModuleState_StartStandby = 105,
    SsiModuleState_Standby = 106,
    SsiModuleState_StopStandby = 107,
    SsiModuleState_StartInhibited = 108,
    SsiModuleState_Inhibited = 109,
    SsiModuleState_StopInhibited = 110,
    SsiModuleState_OffLine = 111,
    SsiModuleState_Shutdown = 112,
};

// "Failed", ..., "Off-Line", "Shutdown"; "(Invalid)" for a value that is no state.
const char* Ssi_ModuleStateText(uint32_t State);

enum SsiModuleMode : uint32_t
{
    SsiModuleMode_Off = 0,
    SsiModuleMode_On = 1,
    SsiModuleMode_Watch = 2,
    SsiModuleMode_Enabled = 100,
    SsiModuleMode_Disabled = 102,
};

// "Off", "On", "Watch", "Enabled", "Disabled"; "(Invalid)" for any other value.
const char* Ssi_ModuleModeText(uint32_t Mode);

// Passed through to the server, which alone gives the values a meaning.
using SsiShutdownMode = uint32_t;
