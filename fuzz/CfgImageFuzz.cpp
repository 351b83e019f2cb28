// Fuzz target: the configuration image's header reader and decoder on any bytes held in a buffer
// of exactly their size, then the round trip of what it decoded.
#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfCfgFileHead.h"
#include "fuzz/CfgRoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Size)
{
    if (Size > UINT32_MAX) return 0;
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(static_cast<uint32_t>(Size));
    if (!BufP) return 0;
    if (Size) std::memcpy(BufP->DataP(), DataP, Size);
    BufP->Used(static_cast<uint32_t>(Size));
    QmfCfgFileHead Head;
    for (const bool GetName : {false, true})
        try {
            QmfCfgGetHead(BufP, &Head, GetName);
            FuzzRequire(::strnlen(Head.Name, sizeof Head.Name) < sizeof Head.Name, "head name");
        } catch (const CQmfParseException&) {
        }
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    try {
        FileP->Decode(BufP);
    } catch (const CQmfParseException&) {
        return 0;
    }
    // Names and strings from an image may hold bytes that the text form cannot carry.
    CfgFuzzRoundTrips(*FileP, false);
    return 0;
}
