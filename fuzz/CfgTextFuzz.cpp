// Fuzz target: the configuration text reader on any bytes, then the round trips of what it read.
#include "Qmf/CQmfParseException.h"
#include "fuzz/CfgRoundTrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Size)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    try {
        FileP->ImportText(reinterpret_cast<const char*>(DataP), Size);
    } catch (const CQmfParseException&) {
        return 0;
    }
    CfgFuzzRoundTrips(*FileP, true);
    return 0;
}
