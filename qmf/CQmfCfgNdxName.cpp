// The order of element names: name text without regard to case (no name first), then index.
#include "Qmf/CQmfCfgNdxName.h"

int QmfCfgNdxNameCmp(const CQmfCfgName* aP, uint32_t aNdx, const CQmfCfgName* bP, uint32_t bNdx)
{
    if (aP != bP) {
        if (!aP) return -1;
        if (!bP) return 1;
        const int Cmp = QmfCfgNameCmp(aP->Text(), bP->Text());
        if (Cmp) return Cmp;
    }
    return aNdx < bNdx ? -1 : aNdx > bNdx ? 1 : 0;
}
