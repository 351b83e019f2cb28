// Module names and the texts of module states and modes.
#include "Interface/SsiModule.h"

#include "Qmf/QmfString.h"

#include <iterator>

namespace {

// Indexed by identifier; the gap 18-30 has no names.
constexpr const char* kModuleNames[32] = {
    "System",     "Core",    "Enterprise", "RZone", "Bsm",   "BillX", "Encoder", "netSC",
    "WebI",       "Gateway", "SMTP",       "TNPP",  "SDP",   "MDT",   "TAP",     "Monitor",
    "AlarmRelay", "WCTP",    nullptr,      nullptr, nullptr, nullptr, nullptr,   nullptr,
    nullptr,      nullptr,   nullptr,      nullptr, nullptr, nullptr, nullptr,   "Shadow"};

struct ValueText
{
    uint32_t Value;
    const char* Text;
};

constexpr ValueText kStateTexts[] = {
    {SsiModuleState_Failed, "Failed"},
    {SsiModuleState_Restarting, "Restarting"},
    {SsiModuleState_Starting, "Starting"},
    {SsiModuleState_Running, "Running"},
    {SsiModuleState_Tardy, "Tardy"},
    {SsiModuleState_Timeout, "Timeout"},
    {SsiModuleState_Stopping, "Stopping"},
    {SsiModuleState_Stopped, "Stopped"},
    {SsiModuleState_Unknown, "Unknown"},
    {SsiModuleState_Booting, "Booting"},
    {SsiModuleState_StartActive, "StartActive"},
    {SsiModuleState_Active, "Active"},
    {SsiModuleState_StopActive, "StopActive"},
    {SsiModuleState_StartStandby, "StartStandby"},
    {SsiModuleState_Standby, "Standby"},
    {SsiModuleState_StopStandby, "StopStandby"},
    {SsiModuleState_StartInhibited, "StartInhibited"},
    {SsiModuleState_Inhibited, "Inhibited"},
    {SsiModuleState_StopInhibited, "StopInhibited"},
    {SsiModuleState_OffLine, "Off-Line"},
    {SsiModuleState_Shutdown, "Shutdown"},
};

constexpr ValueText kModeTexts[] = {
    {SsiModuleMode_Off, "Off"},           {SsiModuleMode_On, "On"},
    {SsiModuleMode_Watch, "Watch"},       {SsiModuleMode_Enabled, "Enabled"},
    {SsiModuleMode_Disabled, "Disabled"},
};

template <size_t N> const char* TextOf(const ValueText (&Table)[N], uint32_t Value)
{
    for (const ValueText& Entry : Table)
        if (Entry.Value == Value) return Entry.Text;
    return "(Invalid)";
}

} // namespace

const char* SsiModuleName(uint32_t ModuleID)
{
    return ModuleID < std::size(kModuleNames) ? kModuleNames[ModuleID] : nullptr;
}

bool SsiValidModuleID(uint32_t ModuleID)
{
    return ModuleID < 32 && ((0x8003FFFFu >> ModuleID) & 1) != 0;
}

uint32_t SsiModuleID(const char* NameP)
{
    if (!NameP) return SsiNoModuleID;
    for (uint32_t ID = 0; ID < std::size(kModuleNames); ++ID)
        if (kModuleNames[ID] && QmfStrICmp(kModuleNames[ID], NameP) == 0) return ID;
    return SsiNoModuleID;
}

const char* Ssi_ModuleStateText(uint32_t State)
{
    return TextOf(kStateTexts, State);
}

const char* Ssi_ModuleModeText(uint32_t Mode)
{
    return TextOf(kModeTexts, Mode);
}
