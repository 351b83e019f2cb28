// CQmfCfgNdxName: the element name of a configuration node or value, a name and an index.
#pragma once

#include "Qmf/CQmfCfgName.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

class CQmfCfgNdxName
{
public:
    CQmfCfgNdxName() = default;
    CQmfCfgNdxName(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx) : Name(NameP), Ndx(Ndx) {}

    // Null only for the root.
    TQmfRef<CQmfCfgName> Name;
    // 0 means "no index".
    uint32_t Ndx = 0;
};

// By name text without regard to case (no name first), then by index.
int QmfCfgNdxNameCmp(const CQmfCfgName* aP, uint32_t aNdx, const CQmfCfgName* bP, uint32_t bNdx);

inline bool operator<(const CQmfCfgNdxName& a, const CQmfCfgNdxName& b)
{
    return QmfCfgNdxNameCmp(a.Name.Get(), a.Ndx, b.Name.Get(), b.Ndx) < 0;
}
