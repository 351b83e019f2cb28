// The billing data pool.
#include "facade/bdi/BdiPool.h"

#include "Qmf/TQmfRef.h"

namespace Tavrin::QuillmorDotNet {

CQmfPool* BdiPool()
{
    // Never released: record sets of the pool may be held until the process ends.
    static CQmfPool* const PoolP = [] {
        TQmfRef<CQmfPool> NewP = QmfCreateMallocPool(0x200000, false, "BdiClient");
        NewP->AddRef();
        return NewP.Get();
    }();
    return PoolP;
}

} // namespace Tavrin::QuillmorDotNet
