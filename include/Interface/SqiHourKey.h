// Hour keys of the queue statistics: hours are numbered from a week origin, the key of hour
// Hour (0 to 167) of week Week being Week x 168 + Hour, in 32 bits.
#pragma once

#include <cstdint>

constexpr uint32_t SqiHoursPerWeek = 168;

constexpr uint32_t SqiHourKey(uint32_t Week, uint32_t Hour)
{
    return Week * SqiHoursPerWeek + Hour;
}
constexpr uint32_t SqiKeyWeek(uint32_t Key)
{
    return Key / SqiHoursPerWeek;
}
constexpr uint32_t SqiKeyHour(uint32_t Key)
{
    return Key % SqiHoursPerWeek;
}
