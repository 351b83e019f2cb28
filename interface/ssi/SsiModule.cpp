// Module names and the texts of module states and modes.
#include "Interface/SsiModule.h"

#include "Qmf/QmfString.h"

#include <array>
#include <iterator>

namespace {

// Indexed by identifier.
constexpr std::array<const char*, 32> kModuleNames = [] {
    // The empty braces make all entries null, so identifiers that neither list names stay null and
    // count as invalid.
    std::array<const char*, 32> Names{};
#define SSI_MODULE_NAME(Name, ID) Names[ID] = #Name;
    QUILLMOR_MODULE_TYPES(SSI_MODULE_NAME)
    SSI_EXTRA_MODULES(SSI_MODULE_NAME)
#undef SSI_MODULE_NAME
    return Names;
}();

struct ValueText
{
    uint32_t Value;
    const char* Text;
};

#define SSI_STATE_TEXT(Name, Value, Text) {Value, Text},
// TextOf takes the first match, so a plain state would win over a redundancy state of equal value.
constexpr ValueText kStateTexts[] = {SSI_PLAIN_MODULE_STATES(SSI_STATE_TEXT)
                                         SSI_REDUNDANCY_MODULE_STATES(SSI_STATE_TEXT)};
#undef SSI_STATE_TEXT

#define SSI_MODE_TEXT(Name, Value) {Value, #Name},
constexpr ValueText kModeTexts[] = {SSI_MODULE_MODES(SSI_MODE_TEXT)};
#undef SSI_MODE_TEXT

template <size_t N> const char* TextOf(const ValueText (&Table)[N], uint32_t Value)
{
    for (const ValueText& Entry : Table)
        if (Entry.Value == Value) return Entry.Text;
    return "(Invalid)";
}

} // namespace

const char* SsiModuleName(uint32_t ModuleID)
{
    // Null has two causes: an identifier of 32 or more, or a gap in the table. SsiValidModuleID
    // relies on both.
    return ModuleID < std::size(kModuleNames) ? kModuleNames[ModuleID] : nullptr;
}

bool SsiValidModuleID(uint32_t ModuleID)
{
    return SsiModuleName(ModuleID) != nullptr;
}

// Letter case is ignored, and the lowest identifier wins if a name occurs twice. Gaps are skipped
// before the comparison, which needs a real string.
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
