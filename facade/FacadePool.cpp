// Process-wide pools of the public classes.
#include "facade/FacadePool.h"

#include "Qmf/CQmfPool.h"

namespace Tavrin::QuillmorDotNet {

CQmfPool* MakeProcessPool(uint32_t Bytes, const char* NameP)
{
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(Bytes, false, NameP);
    PoolP->AddRef();
    return PoolP.Get();
}

} // namespace Tavrin::QuillmorDotNet
