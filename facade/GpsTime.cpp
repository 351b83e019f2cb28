// GpsTime: GPS seconds to a local calendar time.
#include "Tavrin/GpsTime.h"

#include <ctime>

namespace Tavrin::QuillmorDotNet {

namespace {
// The offset between GPS seconds and the seconds this conversion counts from the epoch.
constexpr uint64_t kGpsOffset = 13;
} // namespace

QmfTimeVal GpsTime::GpsToDateTime(int64_t gpsTime)
{
    const auto Seconds =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(gpsTime) + kGpsOffset));
    const std::time_t Instant = Seconds;
    std::tm Local{};
    ::localtime_r(&Instant, &Local);
    QmfTimeVal Val(static_cast<uint16_t>(Local.tm_year + 1900),
                   static_cast<uint8_t>(Local.tm_mon + 1), static_cast<uint8_t>(Local.tm_mday),
                   static_cast<uint8_t>(Local.tm_hour), static_cast<uint8_t>(Local.tm_min),
                   static_cast<uint8_t>(Local.tm_sec));
    Val.DayOfWeek = static_cast<uint8_t>(Local.tm_wday + 1);
    return Val;
}

} // namespace Tavrin::QuillmorDotNet
