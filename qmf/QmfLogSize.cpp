// Log file sizes from the caller or the environment.
#include "Qmf/QmfLogSize.h"

#include "Qmf/QmfLogHead.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Reads a number the way "%u" does (leading blanks, an optional '+', digits, anything after
// ignored), but refuses a minus sign and values beyond 32 bits instead of wrapping them.
bool ReadUnsigned(const char* TextP, uint32_t& Value)
{
    while (std::isspace(static_cast<unsigned char>(*TextP)))
        ++TextP;
    if (*TextP == '+') ++TextP;
    if (!std::isdigit(static_cast<unsigned char>(*TextP))) return false;
    errno = 0;
    const unsigned long long Read = std::strtoull(TextP, nullptr, 10);
    if (errno == ERANGE || Read > UINT32_MAX) return false;
    Value = static_cast<uint32_t>(Read);
    return true;
}

} // namespace

uint32_t QmfLogSizeKb(uint32_t SizeInKBytes)
{
    if (SizeInKBytes != 0) return SizeInKBytes;
    const char* TextP = std::getenv(QmfLogSizeEnvVar);
    uint32_t Value = 0;
    if (!TextP || !ReadUnsigned(TextP, Value) || Value == 0) return QmfLogDefaultSizeKb;
    return Value;
}

uint32_t QmfLogSlotsForKb(uint32_t SizeKb)
{
    const uint64_t Slots = uint64_t(SizeKb) * QmfLogSlotsPerKb;
    return Slots > QmfLogMaxSlots ? QmfLogMaxSlots : static_cast<uint32_t>(Slots);
}
