// String lists (directory answers) as a server sends them: a list decodes only when its closing
// empty string lies inside the data, every string it gives ends inside the data, and the strings
// written again by the list source give back the bytes the list took.
#include "Qmf/CQmfStringList.h"
#include "fuzz/FuzzOda.h"
#include "fuzz/FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> OdaP = FuzzOda(DataP, Len);
    TQmfRef<CQmfStringList> ListP(new CQmfStringList(OdaP));
    const bool Decoded = ListP->Decode();
    size_t Taken = 0;
    while (const char* TextP = ListP->NextP()) {
        FuzzRequire(TextP == reinterpret_cast<const char*>(OdaP->DataP()) + Taken,
                    "strings one after another");
        Taken += std::strlen(TextP) + 1;
        FuzzRequire(Taken <= Len, "string inside the data");
    }
    FuzzRequire(Decoded == (Taken < Len && DataP[Taken] == 0), "decodes at its closing NUL");
    if (!Decoded) return 0;
    TQmfRef<CQmfStringListOdaSrc> SrcP(new CQmfStringListOdaSrc(uint32_t(Taken), nullptr));
    ListP->Rewind();
    while (const char* TextP = ListP->NextP())
        FuzzRequire(SrcP->AddString(TextP), "string written");
    FuzzRequire(SrcP->Used() == Taken + 1 && std::memcmp(SrcP->DataP(), DataP, Taken + 1) == 0,
                "round trip");
    return 0;
}
