// Page sets as a server sends them: decoding accepts only a header and pages that the data
// holds and converts nothing otherwise; every page of a decoded set is read within the data;
// the set's records encode to a set that decodes to the same header words and records.
#include "Interface/CSqiPageSet.h"
#include "Interface/CSqiPageSetSrc.h"
#include "fuzz/FuzzOda.h"
#include "fuzz/FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> OdaP = FuzzOda(DataP, Len);
    TQmfRef<CSqiPageSet> SetP(new CSqiPageSet(OdaP));
    if (!SetP->Decode()) {
        FuzzRequire(SetP->PageCount() == 0 &&
                        (Len == 0 || std::memcmp(OdaP->DataP(), DataP, Len) == 0),
                    "failed set converts nothing");
        return 0;
    }
    const uint32_t Pages = SetP->PageCount(), Values = SetP->ValuesPerPage();
    FuzzRequire(Pages <= SqiMaxPages && Values <= SqiMaxValuesPerPage &&
                    SqiPageSetSize(Values, Pages) <= Len,
                "decoded set inside the data");
    CSqiPageSetSrc Src(*SetP->SetP());
    std::vector<QmfStatData_Subzone> Records;
    for (uint32_t p = 0; p < Pages; ++p) {
        Records.push_back(SetP->PageRecord(p));
        FuzzRequire(Src.Add(Records.back()), "page added");
    }
    TQmfRef<CTriOda> AgainP;
    FuzzRequire(Src.Encode(nullptr, &AgainP), "set encodes");
    TQmfRef<CSqiPageSet> CopyP(new CSqiPageSet(AgainP));
    FuzzRequire(CopyP->Decode() && CopyP->PageCount() == Pages, "encoded set decodes");
    const SqiPageSet &A = *SetP->SetP(), &B = *CopyP->SetP();
    FuzzRequire(A.Head1 == B.Head1 && A.Head2 == B.Head2 && A.Head4 == B.Head4 &&
                    A.Head5 == B.Head5 && A.Head7 == B.Head7,
                "header round trip");
    for (uint32_t p = 0; p < Pages; ++p) {
        const QmfStatData_Subzone Again = CopyP->PageRecord(p);
        FuzzRequire(std::memcmp(&Again, &Records[p], sizeof Again) == 0, "page round trip");
    }
    return 0;
}
