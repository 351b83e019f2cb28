// Names of the alarm levels.
#include "Interface/SsiAlarm.h"

#include "Qmf/QmfEnumTable.h"

namespace {
// Expands one list of levels into pairs of constant and spelling, then looks a raw level number up
// in them.
#define SSI_LEVEL_NAME(Name, Value) {SsiLevel_##Name, #Name},
constexpr TQmfEnumName<SsiLevel> kLevelNames[] = {SSI_ALARM_LEVELS(SSI_LEVEL_NAME)};
#undef SSI_LEVEL_NAME
} // namespace

const char* SsiLevelName(uint32_t Level)
{
    return QmfEnumName(kLevelNames, SsiLevel(Level));
}
