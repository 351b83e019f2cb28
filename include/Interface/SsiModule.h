// Server modules as the system status interface names them: identifiers and names, the states a
// module reports, and its modes.
#pragma once

#include "Interface/SsiEnumTables.h"

#include <cstdint>

constexpr uint32_t SsiNoModuleID = 0xFFFFFFFF;

// The name of a module (QUILLMOR_MODULE_TYPES and SSI_EXTRA_MODULES); null for identifiers without
// one.
const char* SsiModuleName(uint32_t ModuleID);
// True for exactly the identifiers that have a name.
bool SsiValidModuleID(uint32_t ModuleID);
// The first identifier whose name equals NameP, ignoring case; SsiNoModuleID when none does (or
// NameP is null).
uint32_t SsiModuleID(const char* NameP);

#define SSI_MODULE_STATE_MEMBER(Name, Value, Text) SsiModuleState_##Name = Value,
enum SsiModuleState : uint32_t
{
    SSI_PLAIN_MODULE_STATES(SSI_MODULE_STATE_MEMBER)
    // Redundancy states.
    SSI_REDUNDANCY_MODULE_STATES(SSI_MODULE_STATE_MEMBER)
};
#undef SSI_MODULE_STATE_MEMBER

// "Failed", ..., "Off-Line", "Shutdown"; "(Invalid)" for a value that is no state.
const char* Ssi_ModuleStateText(uint32_t State);

#define SSI_MODULE_MODE_MEMBER(Name, Value) SsiModuleMode_##Name = Value,
enum SsiModuleMode : uint32_t
{
    SSI_MODULE_MODES(SSI_MODULE_MODE_MEMBER)
};
#undef SSI_MODULE_MODE_MEMBER

// "Off", "On", "Watch", "Enabled", "Disabled"; "(Invalid)" for any other value.
const char* Ssi_ModuleModeText(uint32_t Mode);

// Passed through to the server, which alone gives the values a meaning.
using SsiShutdownMode = uint32_t;
