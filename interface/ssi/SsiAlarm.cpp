// Names of the alarm levels.
#include "Interface/SsiAlarm.h"

#include <iterator>

namespace {
constexpr const char* kLevelNames[] = {"Clear", "Info", "Minor", "Major", "Critical", "Fatal"};
}

const char* SsiLevelName(uint32_t Level)
{
    return Level < std::size(kLevelNames) ? kLevelNames[Level] : nullptr;
}
