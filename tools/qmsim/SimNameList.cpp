// A directory's names as a string list.
#include "qmsim/SimNameList.h"

#include "Qmf/CQmfStringList.h"

// Packs the names into one string list from PoolP, sized beforehand: each name counts its length
// plus a terminator, so "a" and "bc" need 5 bytes.
TQmfRef<CTriOda> SimNameList(const std::vector<std::string>& Names, CQmfPool* PoolP)
{
    uint32_t Size = 0;
    for (const std::string& Name : Names)
        Size += uint32_t(Name.size() + 1);
    TQmfRef<CQmfStringListOdaSrc> ListP = new CQmfStringListOdaSrc(Size, PoolP);
    for (const std::string& Name : Names)
        ListP->AddString(Name.c_str());
    return TQmfRef<CTriOda>(ListP.Get());
}
